/*
 * Writes grids of counts as text, with one row-by-row loop for both forms; each caller passes a
 * function that gives the value at a pixel's index.
 */
#include "batch/pictures/countsCsv.h"

#include <cstddef>

namespace {

template <typename Value>
std::string grid(int width, int height, Value valueAt)
{
    std::string text;
    // Room for three digits and a separator per value; longer numbers only make the text grow.
    text.reserve(std::size_t(width) * std::size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (x > 0)
                text += ',';
            text += std::to_string(valueAt(std::size_t(y) * std::size_t(width) + std::size_t(x)));
        }
        text += '\n';
    }
    return text;
}

}  // namespace

std::string countsCsv(const CCountVector& values, int width, int height)
{
    // The index runs up to width * height - 1 unchecked, so the grid must hold that many values.
    return grid(width, height, [&](std::size_t i) { return values[i]; });
}

std::string differenceCsv(const CCountVector& first, const CCountVector& second, int width,
                          int height)
{
    // Both grids must cover the whole size, as neither length is checked.
    return grid(width, height, [&](std::size_t i) { return second[i] - first[i]; });
}
