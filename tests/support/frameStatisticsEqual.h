#pragma once

#include <iosfwd>

#include "display/frameStatistics.h"

// The four counters compared at once, and printed all four when they differ.
bool operator==(const CFrameStatistics& a, const CFrameStatistics& b);
void PrintTo(const CFrameStatistics& statistics, std::ostream* out);
