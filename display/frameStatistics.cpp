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
    return *this;
}

void resetFrameStatistics()
{
    numLeafsVisited = 0;
    numIntersectionTests = 0;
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
    return statistics;
}

void printFrameReport(std::ostream& out, const CFrameStatistics& statistics)
{
    out << "\n\nRendering complete\n";
    out << "NumShadeRays = " << statistics.shadeRays << ", numShadowTestRays = " << statistics.shadowTestRays
        << ", numIntersectionTests = " << statistics.intersectionTests
        << ", numLeafsVisited = " << statistics.leafsVisited << std::endl;
}
