#pragma once

#include <iosfwd>

// The four per-image counters of the calling thread, read together.
struct CFrameStatistics {
    long long shadeRays = 0;
    long long shadowTestRays = 0;
    long long intersectionTests = 0;
    long long leafsVisited = 0;

    CFrameStatistics& operator+=(const CFrameStatistics& other);
};

void resetFrameStatistics();
CFrameStatistics frameStatistics();

// "Rendering complete" and the statistics line, then a flush.
void printFrameReport(std::ostream& out, const CFrameStatistics& statistics);
