#pragma once

#include <cstdint>

#include "display/colourMap.h"
#include "display/image.h"
#include "display/pixelCounts.h"

// A pixel's three channels, for comparing pictures pixel by pixel.
inline CRgb pixelOf(const CImage& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

// 4x3 counts, leaf visits 0 to 11 and tests ten times as many, top row first.
inline CPixelCounts rampCounts()
{
    CPixelCounts counts(4, 3);
    for (std::size_t i = 0; i < counts.leafsVisited.size(); ++i) {
        counts.leafsVisited[i] = (long long)i;
        counts.intersectionTests[i] = 10 * (long long)i;
    }
    return counts;
}
