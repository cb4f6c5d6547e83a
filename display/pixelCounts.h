#pragma once

#include <cstddef>
#include <vector>

// The leaf visits and intersection tests made for each pixel of an image (its
// camera ray, shadow rays and reflected rays), stored as CImage stores colours:
// top row first.
struct CPixelCounts {
    int width = 0;
    int height = 0;
    std::vector<long long> leafsVisited;       // width * height
    std::vector<long long> intersectionTests;  // width * height

    CPixelCounts() = default;
    CPixelCounts(int countsWidth, int countsHeight);

    bool empty() const { return leafsVisited.empty(); }

    // Where pixel (x, y) is kept, y counted from the top as in CImage::pixel.
    std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width) + std::size_t(x); }

    // Stores the counts of pixel (column, row), row 0 being the bottom row.
    void set(int column, int row, long long leafs, long long tests);
};
