/*
 * Sizes the per-pixel cost arrays and writes each traced pixel's figures into them, turning
 * bottom-up rows into top-down storage.
 */
#include "display/pixelCounts.h"

// Each factor is widened before multiplying: 50000 x 50000 would overflow a 32-bit int.
CPixelCounts::CPixelCounts(int countsWidth, int countsHeight)
    : width(countsWidth),
      height(countsHeight),
      leafsVisited(std::size_t(countsWidth) * std::size_t(countsHeight), 0),
      intersectionTests(std::size_t(countsWidth) * std::size_t(countsHeight), 0),
      nanoseconds(std::size_t(countsWidth) * std::size_t(countsHeight), 0)
{
}

CPixelCounts CPixelCounts::unset(int countsWidth, int countsHeight)
{
    CPixelCounts counts;
    counts.width = countsWidth;
    counts.height = countsHeight;
    // No fill value is given, so an element must be written before it is read.
    counts.leafsVisited.resize(std::size_t(countsWidth) * std::size_t(countsHeight));
    counts.intersectionTests.resize(std::size_t(countsWidth) * std::size_t(countsHeight));
    counts.nanoseconds.resize(std::size_t(countsWidth) * std::size_t(countsHeight));
    return counts;
}

void CPixelCounts::set(int column, int row, long long leafs, long long tests)
{
    // With height 4, row 0 lands in y = 3, the last stored row.
    const std::size_t i = index(column, height - 1 - row);
    leafsVisited[i] = leafs;
    intersectionTests[i] = tests;
}

void CPixelCounts::setTime(int column, int row, long long pixelNanoseconds)
{
    nanoseconds[index(column, height - 1 - row)] = pixelNanoseconds;
}
