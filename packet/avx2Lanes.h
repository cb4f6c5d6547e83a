#pragma once

#include <immintrin.h>

#include <cstdint>

// Eight rays per packet in AVX2 registers, for processors that have them (the
// kernel is chosen at run time). Only IEEE single-precision add, subtract,
// multiply and divide, and no fused multiply-add: the translation unit is built
// without the FMA instruction set.
struct CAvx2Lanes {
    static constexpr int width = 8;
    using F = __m256;
    using M = __m256;
    using I = __m256i;

    static F set1(float x) { return _mm256_set1_ps(x); }
    static F load(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F x) { _mm256_storeu_ps(p, x); }
    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F sub(F a, F b) { return _mm256_sub_ps(a, b); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F div(F a, F b) { return _mm256_div_ps(a, b); }
    static F neg(F a) { return _mm256_xor_ps(a, _mm256_set1_ps(-0.0f)); }
    static F abs(F a) { return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), a); }

    // Ordered, quiet comparisons: false when either side is NaN, as in C++.
    static M lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
    static M le(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    static M gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
    static M ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
    static M both(M a, M b) { return _mm256_and_ps(a, b); }
    static M either(M a, M b) { return _mm256_or_ps(a, b); }
    static M andNot(M a, M b) { return _mm256_andnot_ps(a, b); }  // b without a
    static M notM(M a) { return _mm256_xor_ps(a, _mm256_castsi256_ps(_mm256_set1_epi32(-1))); }
    static F select(M m, F a, F b) { return _mm256_blendv_ps(b, a, m); }

    static int bits(M m) { return _mm256_movemask_ps(m); }
    static M fromBits(int bits)
    {
        const __m256i lane = _mm256_set_epi32(128, 64, 32, 16, 8, 4, 2, 1);
        return _mm256_castsi256_ps(_mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(bits), lane), lane));
    }

    static I set1I(std::int32_t x) { return _mm256_set1_epi32(x); }
    static I selectI(M m, I a, I b) { return _mm256_blendv_epi8(b, a, _mm256_castps_si256(m)); }
    static void storeI(std::int32_t* p, I x) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), x); }
};
