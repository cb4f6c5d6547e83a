/*
 * Lets GoogleTest compare two frame statistics in one assertion and print them readably when they
 * differ. GoogleTest finds PrintTo by argument-dependent lookup, and the version for the whole
 * frame calls the one for a single kind of ray.
 */
#include "support/frameStatisticsEqual.h"

#include <ostream>

bool operator==(const CFrameStatistics& a, const CFrameStatistics& b)
{
    return a.shadeRays == b.shadeRays && a.shadowTestRays == b.shadowTestRays &&
           a.intersectionTests == b.intersectionTests && a.leafsVisited == b.leafsVisited && a.kinds == b.kinds;
}

void PrintTo(const CFrameStatistics& statistics, std::ostream* out)
{
    *out << "{shadeRays " << statistics.shadeRays << ", shadowTestRays " << statistics.shadowTestRays
         << ", intersectionTests " << statistics.intersectionTests << ", leafsVisited " << statistics.leafsVisited;
    // The index serves both as the CRayKind to name and as the position in kinds.
    for (int k = 0; k < rayKindCount; ++k) {
        *out << ", " << rayKindName(CRayKind(k)) << " ";
        PrintTo(statistics.kinds[std::size_t(k)], out);
    }
    *out << "}";
}

void PrintTo(const CRayKindCounts& c, std::ostream* out)
{
    *out << "{rays " << c.rays << ", in box " << c.raysThroughBox << ", leafs " << c.leafsVisited << ", tests "
         << c.intersectionTests << ", hits " << c.hitTests << "}";
}
