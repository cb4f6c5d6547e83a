#pragma once

#include <array>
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
    // The nanoseconds each pixel's rays took on the steady clock, as the pixel
    // loop or the packet rows measure them: noisy (the clock's own cost, the
    // caches, the other threads), unlike the counts.
    CCountVector nanoseconds;  // width * height

    // The three, for what keeps or sends every one of them.
    std::array<CCountVector*, 3> vectors() { return {&leafsVisited, &intersectionTests, &nanoseconds}; }
    std::array<const CCountVector*, 3> vectors() const { return {&leafsVisited, &intersectionTests, &nanoseconds}; }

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
    void setTime(int column, int row, long long pixelNanoseconds);
};
