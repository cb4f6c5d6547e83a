/*
 * Gathers the tracer's running counters into values that can be added up and printed. A thread
 * resets its counters, traces, then takes its statistics, all on that same thread; the values from
 * several threads are then summed with +=.
 */
#include "display/frameStatistics.h"

#include <ostream>

#include "bsp/bspLeaf.h"
#include "tracer/rayTracer.h"

CFrameStatistics& CFrameStatistics::operator+=(const CFrameStatistics& other)
{
    shadeRays += other.shadeRays;
    shadowTestRays += other.shadowTestRays;
    intersectionTests += other.intersectionTests;
    leafsVisited += other.leafsVisited;
    for (int k = 0; k < rayKindCount; ++k)
        kinds[k] += other.kinds[k];
    return *this;
}

// Summed from the kinds table on demand, so it stays right after += without a total of its own.
long long CFrameStatistics::hitTests() const
{
    long long hits = 0;
    for (const CRayKindCounts& counts : kinds)
        hits += counts.hitTests;
    return hits;
}

void resetFrameStatistics()
{
    // The totals and the table by kind are cleared together, so that both describe the same work.
    numLeafsVisited = 0;
    numIntersectionTests = 0;
    numHitTests = 0;
    resetRayKindCounts();
    NumShadeRays = 0;
    numShadowTestRays = 0;
}

CFrameStatistics frameStatistics()
{
    CFrameStatistics statistics;
    statistics.shadeRays = NumShadeRays;
    statistics.shadowTestRays = numShadowTestRays;
    statistics.intersectionTests = numIntersectionTests;
    statistics.leafsVisited = numLeafsVisited;
    statistics.kinds = threadRayKindCounts();
    return statistics;
}

void printFrameReport(std::ostream& out, const CFrameStatistics& statistics)
{
    out << "\n\nRendering complete\n";
    // std::endl supplies the flush, so the report appears at once.
    out << "NumShadeRays = " << statistics.shadeRays << ", numShadowTestRays = " << statistics.shadowTestRays
        << ", numIntersectionTests = " << statistics.intersectionTests
        << ", numLeafsVisited = " << statistics.leafsVisited << std::endl;
}
