#pragma once

#include <cstdint>

// The scenes' own pseudo-random numbers (SplitMix64), written out so that a
// seed gives the same scene whatever the compiler and its library. Every value
// comes from integer arithmetic and exact conversions.
class CSceneRandom {
public:
    explicit CSceneRandom(std::uint64_t seed) : state(seed) {}

    std::uint64_t next()
    {
        state += 0x9E3779B97F4A7C15u;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }

    // A float in [0, 1) with 24 random bits.
    float unit() { return float(next() >> 40) * 0x1p-24f; }

    // A float from low up to about high.
    float between(float low, float high) { return low + (high - low) * unit(); }

    // An integer in [0, n), for small n.
    int below(int n) { return int(next() % std::uint64_t(n)); }

private:
    std::uint64_t state;
};
