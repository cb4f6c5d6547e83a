#pragma once

#include <iosfwd>

#include "display/frameStatistics.h"

// The four counters and the counts of each kind of ray compared at once, and
// printed all when they differ.
bool operator==(const CFrameStatistics& a, const CFrameStatistics& b);
void PrintTo(const CFrameStatistics& statistics, std::ostream* out);
void PrintTo(const CRayKindCounts& counts, std::ostream* out);
