#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// One ray per packet in plain floats: the packet kernel's fallback on every
// architecture. The operations are the ones the wider lane types provide.
struct CScalarLanes {
    static constexpr int width = 1;
    using F = float;
    using M = bool;
    using I = std::int32_t;

    static F set1(float x) { return x; }
    static F load(const float* p) { return *p; }
    static void store(float* p, F x) { *p = x; }
    static F add(F a, F b) { return a + b; }
    static F sub(F a, F b) { return a - b; }
    static F mul(F a, F b) { return a * b; }
    static F div(F a, F b) { return a / b; }
    static F neg(F a) { return -a; }
    static F abs(F a) { return std::fabs(a); }

    static M lt(F a, F b) { return a < b; }
    static M le(F a, F b) { return a <= b; }
    static M gt(F a, F b) { return a > b; }
    static M ge(F a, F b) { return a >= b; }
    static M both(M a, M b) { return a && b; }
    static M either(M a, M b) { return a || b; }
    static M andNot(M a, M b) { return !a && b; }  // b without a
    static M notM(M a) { return !a; }
    static F select(M m, F a, F b) { return m ? a : b; }

    static int bits(M m) { return m ? 1 : 0; }
    static M fromBits(int bits) { return (bits & 1) != 0; }

    // float(2 * (first + lane)) for each lane.
    static F evenColumns(int first) { return float(2 * first); }

    // CVec3df::normalise: the length in double precision. zero is set when a
    // lane's length is 0.
    static void normalise(F x, F y, F z, F& nx, F& ny, F& nz, bool& zero)
    {
        const double dx = x, dy = y, dz = z;
        const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
        zero = zero || length == 0.0;
        const double k = 1.0 / length;
        nx = float(dx * k);
        ny = float(dy * k);
        nz = float(dz * k);
    }

    static I set1I(std::int32_t x) { return x; }
    static I addI(I a, I b) { return a + b; }
    static I subI(I a, I b) { return a - b; }
    static I andI(I a, I b) { return a & b; }
    static I maskI(M m) { return m ? -1 : 0; }  // all bits set in a true lane
    static I selectI(M m, I a, I b) { return m ? a : b; }
    static void storeI(std::int32_t* p, I x) { *p = x; }
    static I loadI(const std::int32_t* p) { return *p; }
    static M eqI(I a, I b) { return a == b; }
    static int negativeBits(I a) { return a < 0 ? 1 : 0; }
    // base[index] in the lanes of m, 0 in the others, whose memory is not read.
    static F gather(const float* base, I index, M m) { return m ? base[index] : 0.0f; }
    static I gatherI(const std::int32_t* base, I index, M m) { return m ? base[index] : 0; }
    static std::uint32_t sumI(I x) { return std::uint32_t(x); }  // the sum of the lanes
    // The least and the greatest lane, where no lane is NaN.
    static float smallest(F x) { return x; }
    static float largest(F x) { return x; }
};
