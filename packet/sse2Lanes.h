#pragma once

#include <emmintrin.h>

#include <cstdint>

// Four rays per packet in SSE2 registers, which every x86-64 processor has.
// Only IEEE single-precision add, subtract, multiply and divide: each lane gets
// the bits a scalar float would. Everything here, and every template
// instantiated over it, is named in this namespace.
namespace packetSse2 {

// A comparison's lanes: all bits set where it holds.
struct CMask {
    __m128 v;
};

// Four floats. Each operator is the one instruction of its IEEE operation; a
// float stands for four copies of itself.
struct CFloats {
    __m128 v;
    CFloats() = default;
    CFloats(__m128 x) : v(x) {}
    CFloats(float x) : v(_mm_set1_ps(x)) {}
    // A double (1e-6, say) is rounded to a float where it is meant, never by a
    // lane operation.
    CFloats(double) = delete;
};

inline CFloats operator+(CFloats a, CFloats b) { return _mm_add_ps(a.v, b.v); }
inline CFloats operator-(CFloats a, CFloats b) { return _mm_sub_ps(a.v, b.v); }
inline CFloats operator*(CFloats a, CFloats b) { return _mm_mul_ps(a.v, b.v); }
inline CFloats operator/(CFloats a, CFloats b) { return _mm_div_ps(a.v, b.v); }
inline CFloats operator-(CFloats a) { return _mm_xor_ps(a.v, _mm_set1_ps(-0.0f)); }

inline CMask operator<(CFloats a, CFloats b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline CMask operator<=(CFloats a, CFloats b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline CMask operator>(CFloats a, CFloats b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline CMask operator>=(CFloats a, CFloats b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline CMask operator&(CMask a, CMask b) { return {_mm_and_ps(a.v, b.v)}; }
inline CMask operator|(CMask a, CMask b) { return {_mm_or_ps(a.v, b.v)}; }

// The lane set the traversal templates are instantiated over: the lane types
// and the operations that have no operator.
struct CLanes {
    static constexpr int width = 4;
    using F = CFloats;
    using M = CMask;
    using I = __m128i;

    static F load(const float* p) { return _mm_loadu_ps(p); }
    // The same lanes as load, half by half: a load that spans two recent
    // stores (a tile's two rows, say) would wait until both reach the cache.
    static F loadInHalves(const float* p)
    {
        const __m64* halves = reinterpret_cast<const __m64*>(p);
        return _mm_loadh_pi(_mm_loadl_pi(_mm_setzero_ps(), halves), halves + 1);
    }
    static void store(float* p, F x) { _mm_storeu_ps(p, x.v); }
    static F abs(F a) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), a.v); }

    static M andNot(M a, M b) { return {_mm_andnot_ps(a.v, b.v)}; }  // b without a
    static M notM(M a) { return {_mm_xor_ps(a.v, _mm_castsi128_ps(_mm_set1_epi32(-1)))}; }
    static F select(M m, F a, F b) { return _mm_or_ps(_mm_and_ps(m.v, a.v), _mm_andnot_ps(m.v, b.v)); }

    static int bits(M m) { return _mm_movemask_ps(m.v); }
    static M fromBits(int bits)
    {
        const __m128i lane = _mm_set_epi32(8, 4, 2, 1);
        return {_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(bits), lane), lane))};
    }

    // float(2 * (first + lane)) for each lane.
    static F evenColumns(int first)
    {
        return _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(2 * first), _mm_set_epi32(6, 4, 2, 0)));
    }

    // CVec3df::normalise: the length in double precision, two lanes at a time.
    // zero is set when a lane's length is 0.
    static void normalise(F x, F y, F z, F& nx, F& ny, F& nz, bool& zero)
    {
        __m128 halves[3][2];
        const __m128 in[3] = {x.v, y.v, z.v};
        for (int h = 0; h < 2; ++h) {
            __m128d c[3];
            for (int a = 0; a < 3; ++a)
                c[a] = _mm_cvtps_pd(h == 0 ? in[a] : _mm_movehl_ps(in[a], in[a]));
            const __m128d length =
                _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(c[0], c[0]), _mm_mul_pd(c[1], c[1])), _mm_mul_pd(c[2], c[2])));
            zero = zero || _mm_movemask_pd(_mm_cmpeq_pd(length, _mm_setzero_pd())) != 0;
            const __m128d k = _mm_div_pd(_mm_set1_pd(1.0), length);
            for (int a = 0; a < 3; ++a)
                halves[a][h] = _mm_cvtpd_ps(_mm_mul_pd(c[a], k));
        }
        nx = _mm_movelh_ps(halves[0][0], halves[0][1]);
        ny = _mm_movelh_ps(halves[1][0], halves[1][1]);
        nz = _mm_movelh_ps(halves[2][0], halves[2][1]);
    }

    static I set1I(std::int32_t x) { return _mm_set1_epi32(x); }
    static I addI(I a, I b) { return _mm_add_epi32(a, b); }
    static I subI(I a, I b) { return _mm_sub_epi32(a, b); }
    static I andI(I a, I b) { return _mm_and_si128(a, b); }
    static I maskI(M m) { return _mm_castps_si128(m.v); }  // all bits set in a true lane
    static I selectI(M m, I a, I b)
    {
        const __m128i mi = _mm_castps_si128(m.v);
        return _mm_or_si128(_mm_and_si128(mi, a), _mm_andnot_si128(mi, b));
    }
    static void storeI(std::int32_t* p, I x) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), x); }
    static I loadI(const std::int32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static M eqI(I a, I b) { return {_mm_castsi128_ps(_mm_cmpeq_epi32(a, b))}; }
    static int negativeBits(I a) { return _mm_movemask_ps(_mm_castsi128_ps(a)); }
    // base[index] in the lanes of m, 0 in the others, whose memory is not read.
    static F gather(const float* base, I index, M m)
    {
        alignas(16) float got[width] = {};
        gatherInto(base, index, m, got);
        return load(got);
    }
    static I gatherI(const std::int32_t* base, I index, M m)
    {
        alignas(16) std::int32_t got[width] = {};
        gatherInto(base, index, m, got);
        return loadI(got);
    }
    // The sum of the lanes, modulo 2^32.
    static std::uint32_t sumI(I x)
    {
        x = _mm_add_epi32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(1, 0, 3, 2)));
        x = _mm_add_epi32(x, _mm_shuffle_epi32(x, _MM_SHUFFLE(2, 3, 0, 1)));
        return std::uint32_t(_mm_cvtsi128_si32(x));
    }

    // The least and the greatest lane, where no lane is NaN.
    static float smallest(F x)
    {
        __m128 s = _mm_min_ps(x.v, _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float largest(F x)
    {
        __m128 s = _mm_max_ps(x.v, _mm_shuffle_ps(x.v, x.v, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_max_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1))));
    }

private:
    // got[i] = base[index[i]] for the lanes i of m; the others are left as they are.
    template <class T>
    static void gatherInto(const T* base, I index, M m, T* got)
    {
        alignas(16) std::int32_t at[width];
        storeI(at, index);
        for (int b = bits(m); b != 0; b &= b - 1)
            got[__builtin_ctz(unsigned(b))] = base[at[__builtin_ctz(unsigned(b))]];
    }
};

}  // namespace packetSse2
