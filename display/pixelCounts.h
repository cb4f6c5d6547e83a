#pragma once

#include <cstddef>

#include "bsp/largeArray.h"

// The leaf visits and intersection tests made for each pixel of an image (its
// camera ray, shadow rays and reflected rays), stored as CImage stores colours:
// top row first.
// One count per pixel.
using CCountVector = CLargeArray<long long>;

struct CPixelCounts {
    int width = 0;
    int height = 0;
    CCountVector leafsVisited;       // width * height
    CCountVector intersectionTests;  // width * height

    CPixelCounts() = default;
    // Counts of zero.
    CPixelCounts(int countsWidth, int countsHeight);
    // Counts yet to be set, every one of them, by the caller.
    static CPixelCounts unset(int countsWidth, int countsHeight);

    bool empty() const { return leafsVisited.empty(); }

    // Where pixel (x, y) is kept, y counted from the top as in CImage::pixel.
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width) + std::size_t(x); }

    // Stores the counts of pixel (column, row), row 0 being the bottom row.
    void set(int column, int row, long long leafs, long long tests);
};
