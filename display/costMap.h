#pragma once

#include "display/colourMap.h"
#include "display/countScale.h"
#include "display/image.h"
#include "display/pixelCounts.h"

// Which of a pixel's counts a cost map shows: one of the two, or the time
// its rays took in nanoseconds.
enum class CCostCounter { leafsVisited, intersectionTests, nanoseconds };

// The counter's values, top row first.
const CCountVector& counterValues(const CPixelCounts& counts, CCostCounter counter);

// "leafs", "tests" or "time": how the counter's files are named.
const char* counterFileWord(CCostCounter counter);

// The colour of one count in a map whose largest count is maximum; for the
// difference of two maps count and maximum are signed and absolute.
CRgb costColour(CCountScale scale, long long count, long long maximum);
CRgb differenceColour(CCountScale scale, long long difference, long long maximumMagnitude);

// One counter as a false-colour image of the frame's size, pixel for pixel
// and in its orientation, coloured from none to the frame's most (or to
// rangeMaximum when that is more, for maps that share one range): the map of
// the batch tool's cost pictures and of the window's cost views.
CImage costMap(const CPixelCounts& counts, CCostCounter counter, CCountScale scale, long long rangeMaximum = 0);
