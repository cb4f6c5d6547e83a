#pragma once

#include <array>

struct CTraversalCounts;

// The three kinds of ray a frame traces: a pixel's own ray, the rays towards
// the lights, and the rays of mirrors (every depth below the limit).
enum class CRayKind { camera, shadow, reflected };
constexpr int rayKindCount = 3;

// What the rays of one kind cost. A test found a hit when the object's
// intersection test returned one, whether or not it became the nearest and
// whether or not it lay within the ray's interval.
struct CRayKindCounts {
    long long rays = 0;
    long long raysThroughBox = 0;  // those that visited a leaf
    long long leafsVisited = 0;
    long long intersectionTests = 0;
    long long hitTests = 0;

    CRayKindCounts& operator+=(const CRayKindCounts& other);
    bool operator==(const CRayKindCounts& other) const;
};

using CRayKindTable = std::array<CRayKindCounts, rayKindCount>;

// "camera", "shadow" or "reflected".
const char* rayKindName(CRayKind kind);

// Per image, per thread, by kind, as the other per-image counters.
CRayKindTable threadRayKindCounts();
void resetRayKindCounts();
void addRayKindCounts(CRayKind kind, const CRayKindCounts& counts);

// One ray of the kind whose walk moved the thread's traversal counters from
// before to after.
void countRay(CRayKind kind, const CTraversalCounts& before, const CTraversalCounts& after);
