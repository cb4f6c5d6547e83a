/*
 * Compares two images by size first, then by the three colour bytes of each pixel, and puts the
 * result into words a test can show when it fails.
 */
#include "imageDifference.h"

#include <sstream>

namespace {

void print(std::ostream& out, const std::uint8_t* rgb)
{
    out << "(" << int(rgb[0]) << ", " << int(rgb[1]) << ", " << int(rgb[2]) << ")";
}

}  // namespace

std::string imageDifference(const CImage& expected, const CImage& actual)
{
    std::ostringstream out;
    // Must come before the pixel loop, which uses one pair of coordinates for both images.
    if (expected.width != actual.width || expected.height != actual.height) {
        out << "size " << actual.width << "x" << actual.height << " instead of " << expected.width << "x"
            << expected.height;
        return out.str();
    }
    int count = 0;
    int firstX = 0, firstY = 0;
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            const std::uint8_t* e = expected.pixel(x, y);
            const std::uint8_t* a = actual.pixel(x, y);
            if (e[0] == a[0] && e[1] == a[1] && e[2] == a[2])
                continue;
            // The count is 0 only at the first difference, so the position stays there while the
            // loop goes on counting the rest.
            if (count++ == 0)
                firstX = x, firstY = y;
        }
    }
    if (count == 0)
        return "";
    out << count << " pixels differ, the first at column " << firstX << ", row " << firstY
        << " from the top: ";
    print(out, actual.pixel(firstX, firstY));
    out << " instead of ";
    print(out, expected.pixel(firstX, firstY));
    return out.str();
}
