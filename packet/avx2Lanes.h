#pragma once

#include <immintrin.h>

#include <cstdint>

// Eight rays per packet in AVX2 registers, for processors that have them (the
// kernel is chosen at run time). Only IEEE single-precision add, subtract,
// multiply and divide, and no fused multiply-add: the translation unit is built
// without the FMA instruction set. Everything here, and every template
// instantiated over it, is named in this namespace, which only the AVX2 unit
// includes.
namespace packetAvx2 {

// A comparison's lanes: all bits set where it holds.
struct CMask {
    __m256 v;
};

// Eight floats. Each operator is the one instruction of its IEEE operation;
// a float stands for eight copies of itself.
struct CFloats {
    __m256 v;
    CFloats() = default;
    CFloats(__m256 x) : v(x) {}
    CFloats(float x) : v(_mm256_set1_ps(x)) {}
    // A double (1e-6, say) is rounded to a float where it is meant, never by a
    // lane operation.
    CFloats(double) = delete;
};

inline CFloats operator+(CFloats a, CFloats b) { return _mm256_add_ps(a.v, b.v); }
inline CFloats operator-(CFloats a, CFloats b) { return _mm256_sub_ps(a.v, b.v); }
inline CFloats operator*(CFloats a, CFloats b) { return _mm256_mul_ps(a.v, b.v); }
inline CFloats operator/(CFloats a, CFloats b) { return _mm256_div_ps(a.v, b.v); }
inline CFloats operator-(CFloats a) { return _mm256_xor_ps(a.v, _mm256_set1_ps(-0.0f)); }

// Ordered, quiet comparisons: false when either side is NaN, as in C++.
inline CMask operator<(CFloats a, CFloats b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LT_OQ)}; }
inline CMask operator<=(CFloats a, CFloats b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_LE_OQ)}; }
inline CMask operator>(CFloats a, CFloats b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GT_OQ)}; }
inline CMask operator>=(CFloats a, CFloats b) { return {_mm256_cmp_ps(a.v, b.v, _CMP_GE_OQ)}; }
inline CMask operator&(CMask a, CMask b) { return {_mm256_and_ps(a.v, b.v)}; }
inline CMask operator|(CMask a, CMask b) { return {_mm256_or_ps(a.v, b.v)}; }

// The lane set the traversal templates are instantiated over: the lane types
// and the operations that have no operator.
struct CLanes {
    static constexpr int width = 8;
    using F = CFloats;
    using M = CMask;
    using I = __m256i;

    static F load(const float* p) { return _mm256_loadu_ps(p); }
    // The same lanes as load, half by half: a load that spans two recent
    // stores (a tile's two rows, say) would wait until both reach the cache.
    static F loadInHalves(const float* p)
    {
        // (The empty asm keeps the compiler from merging the two loads.)
        __m128 low = _mm_loadu_ps(p);
        __asm__("" : "+x"(low));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), _mm_loadu_ps(p + 4), 1);
    }
    static void store(float* p, F x) { _mm256_storeu_ps(p, x.v); }
    static F abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a.v); }

    static M andNot(M a, M b) { return {_mm256_andnot_ps(a.v, b.v)}; }  // b without a
    static M notM(M a) { return {_mm256_xor_ps(a.v, _mm256_castsi256_ps(_mm256_set1_epi32(-1)))}; }
    static F select(M m, F a, F b) { return _mm256_blendv_ps(b.v, a.v, m.v); }

    static int bits(M m) { return _mm256_movemask_ps(m.v); }
    static M fromBits(int bits)
    {
        const __m256i lane = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
        return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), lane), lane))};
    }

    // float(2 * (first + lane)) for each lane.
    static F evenColumns(int first)
    {
        return _mm256_cvtepi32_ps(
            _mm256_add_epi32(_mm256_set1_epi32(2 * first), _mm256_set_epi32(14, 12, 10, 8, 6, 4, 2, 0)));
    }

    // CVec3df::normalise: the length in double precision, four lanes at a time.
    // zero is set when a lane's length is 0.
    static void normalise(F x, F y, F z, F& nx, F& ny, F& nz, bool& zero)
    {
        __m128 halves[3][2];
        const __m256 in[3] = {x.v, y.v, z.v};
        for (int h = 0; h < 2; ++h) {
            __m256d c[3];
            for (int a = 0; a < 3; ++a)
                c[a] = _mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(in[a]) : _mm256_extractf128_ps(in[a], 1));
            const __m256d length = _mm256_sqrt_pd(
                _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(c[0], c[0]), _mm256_mul_pd(c[1], c[1])), _mm256_mul_pd(c[2], c[2])));
            zero = zero || _mm256_movemask_pd(_mm256_cmp_pd(length, _mm256_setzero_pd(), _CMP_EQ_OQ)) != 0;
            const __m256d k = _mm256_div_pd(_mm256_set1_pd(1.0), length);
            for (int a = 0; a < 3; ++a)
                halves[a][h] = _mm256_cvtpd_ps(_mm256_mul_pd(c[a], k));
        }
        nx = _mm256_insertf128_ps(_mm256_castps128_ps256(halves[0][0]), halves[0][1], 1);
        ny = _mm256_insertf128_ps(_mm256_castps128_ps256(halves[1][0]), halves[1][1], 1);
        nz = _mm256_insertf128_ps(_mm256_castps128_ps256(halves[2][0]), halves[2][1], 1);
    }

    static I set1I(std::int32_t x) { return _mm256_set1_epi32(x); }
    static I addI(I a, I b) { return _mm256_add_epi32(a, b); }
    static I subI(I a, I b) { return _mm256_sub_epi32(a, b); }
    static I andI(I a, I b) { return _mm256_and_si256(a, b); }
    static I maskI(M m) { return _mm256_castps_si256(m.v); }  // all bits set in a true lane
    static I selectI(M m, I a, I b) { return _mm256_blendv_epi8(b, a, _mm256_castps_si256(m.v)); }
    static void storeI(std::int32_t* p, I x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
    static I loadI(const std::int32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static M eqI(I a, I b) { return {_mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b))}; }
    static int negativeBits(I a) { return _mm256_movemask_ps(_mm256_castsi256_ps(a)); }
    // base[index] in the lanes of m, 0 in the others, whose memory is not read.
    static F gather(const float* base, I index, M m)
    {
        return _mm256_mask_i32gather_ps(_mm256_setzero_ps(), base, index, m.v, 4);
    }
    static I gatherI(const std::int32_t* base, I index, M m)
    {
        return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, index, _mm256_castps_si256(m.v), 4);
    }
    // The sum of the lanes, modulo 2^32.
    static std::uint32_t sumI(I x)
    {
        __m128i s = _mm_add_epi32(_mm256_castsi256_si128(x), _mm256_extracti128_si256(x, 1));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(1, 0, 3, 2)));
        s = _mm_add_epi32(s, _mm_shuffle_epi32(s, _MM_SHUFFLE(2, 3, 0, 1)));
        return std::uint32_t(_mm_cvtsi128_si32(s));
    }

    // The least and the greatest lane, where no lane is NaN.
    static float smallest(F x)
    {
        __m128 s = _mm_min_ps(_mm256_castps256_ps128(x.v), _mm256_extractf128_ps(x.v, 1));
        s = _mm_min_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_min_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1))));
    }
    static float largest(F x)
    {
        __m128 s = _mm_max_ps(_mm256_castps256_ps128(x.v), _mm256_extractf128_ps(x.v, 1));
        s = _mm_max_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(1, 0, 3, 2)));
        return _mm_cvtss_f32(_mm_max_ps(s, _mm_shuffle_ps(s, s, _MM_SHUFFLE(2, 3, 0, 1))));
    }
};

}  // namespace packetAvx2
