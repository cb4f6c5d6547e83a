#include "support/frameStatisticsEqual.h"

#include <ostream>

bool operator==(const CFrameStatistics& a, const CFrameStatistics& b)
{
    return a.shadeRays == b.shadeRays && a.shadowTestRays == b.shadowTestRays &&
           a.intersectionTests == b.intersectionTests && a.leafsVisited == b.leafsVisited;
}

void PrintTo(const CFrameStatistics& statistics, std::ostream* out)
{
    *out << "{shadeRays " << statistics.shadeRays << ", shadowTestRays " << statistics.shadowTestRays
         << ", intersectionTests " << statistics.intersectionTests << ", leafsVisited " << statistics.leafsVisited
         << "}";
}
