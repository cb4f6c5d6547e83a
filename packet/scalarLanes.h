#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// One ray per packet in plain floats: the packet kernel's fallback on every
// architecture. The operations are the ones the wider lane types provide, and
// everything here, and every template instantiated over it, is named in this
// namespace.
namespace packetScalar {

// A comparison's one lane: all bits set where it holds, as in the wider lane
// types.
struct CMask {
    std::int32_t v;
};

// One float, with the operators of the wider lane types.
struct CFloats {
    float v;
    CFloats() = default;
    CFloats(float x) : v(x) {}
    // A double (1e-6, say) is rounded to a float where it is meant, never by a
    // lane operation.
    CFloats(double) = delete;
};

inline CFloats operator+(CFloats a, CFloats b) { return a.v + b.v; }
inline CFloats operator-(CFloats a, CFloats b) { return a.v - b.v; }
inline CFloats operator*(CFloats a, CFloats b) { return a.v * b.v; }
inline CFloats operator/(CFloats a, CFloats b) { return a.v / b.v; }
inline CFloats operator-(CFloats a) { return -a.v; }

inline CMask operator<(CFloats a, CFloats b) { return {-std::int32_t(a.v < b.v)}; }
inline CMask operator<=(CFloats a, CFloats b) { return {-std::int32_t(a.v <= b.v)}; }
inline CMask operator>(CFloats a, CFloats b) { return {-std::int32_t(a.v > b.v)}; }
inline CMask operator>=(CFloats a, CFloats b) { return {-std::int32_t(a.v >= b.v)}; }
inline CMask operator&(CMask a, CMask b) { return {a.v & b.v}; }
inline CMask operator|(CMask a, CMask b) { return {a.v | b.v}; }

// The lane set the traversal templates are instantiated over: the lane types
// and the operations that have no operator.
struct CLanes {
    static constexpr int width = 1;
    using F = CFloats;
    using M = CMask;
    using I = std::int32_t;

    static F load(const float* p) { return *p; }
    static F loadInHalves(const float* p) { return *p; }  // as load: one lane
    static void store(float* p, F x) { *p = x.v; }
    static F abs(F a) { return std::fabs(a.v); }

    static M andNot(M a, M b) { return {~a.v & b.v}; }  // b without a
    static M notM(M a) { return {~a.v}; }
    static F select(M m, F a, F b) { return m.v != 0 ? a.v : b.v; }

    static int bits(M m) { return m.v & 1; }
    static M fromBits(int bits) { return {-(bits & 1)}; }

    // float(2 * (first + lane)) for each lane.
    static F evenColumns(int first) { return float(2 * first); }

    // CVec3df::normalise: the length in double precision. zero is set when a
    // lane's length is 0.
    static void normalise(F x, F y, F z, F& nx, F& ny, F& nz, bool& zero)
    {
        const double dx = x.v, dy = y.v, dz = z.v;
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
    static I maskI(M m) { return m.v; }  // all bits set in a true lane
    static I selectI(M m, I a, I b) { return m.v != 0 ? a : b; }
    static void storeI(std::int32_t* p, I x) { *p = x; }
    static I loadI(const std::int32_t* p) { return *p; }
    static M eqI(I a, I b) { return {-std::int32_t(a == b)}; }
    static int negativeBits(I a) { return a < 0 ? 1 : 0; }
    // base[index] in the lanes of m, 0 in the others, whose memory is not read.
    static F gather(const float* base, I index, M m) { return m.v != 0 ? base[index] : 0.0f; }
    static I gatherI(const std::int32_t* base, I index, M m) { return m.v != 0 ? base[index] : 0; }
    static std::uint32_t sumI(I x) { return std::uint32_t(x); }  // the sum of the lanes
    // The least and the greatest lane, where no lane is NaN.
    static float smallest(F x) { return x.v; }
    static float largest(F x) { return x.v; }
};

}  // namespace packetScalar
