#pragma once

#include <iosfwd>

#include "tracer/rayKinds.h"

// The four per-image counters of the calling thread, read together, and the
// same costs split by kind of ray.
struct CFrameStatistics {
    long long shadeRays = 0;
    long long shadowTestRays = 0;
    long long intersectionTests = 0;
    long long leafsVisited = 0;
    CRayKindTable kinds;

    const CRayKindCounts& kind(CRayKind rayKind) const { return kinds[int(rayKind)]; }
    // The tests of every kind that found a hit.
    long long hitTests() const;

    CFrameStatistics& operator+=(const CFrameStatistics& other);
};

void resetFrameStatistics();
CFrameStatistics frameStatistics();

// "Rendering complete" and the statistics line (the four counters), then a flush.
void printFrameReport(std::ostream& out, const CFrameStatistics& statistics);
