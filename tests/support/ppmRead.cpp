/*
 * Checks the header and then the exact number of pixel bytes before assigning to image, so a
 * rejected file leaves the caller's image untouched.
 */
#include "support/ppmRead.h"

#include <cctype>
#include <fstream>
#include <iterator>

bool readPpm(const std::string& path, CImage& image)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0;
    int height = 0;
    int maximum = 0;
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width < 1 || height < 1)
        return false;
    // One white-space character separates the header from the pixels.
    if (!std::isspace(in.get()))
        return false;
    const std::string pixels((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 2 by 2 image needs exactly 12 bytes: a truncated file and one with bytes after the pixels
    // both fail.
    if (pixels.size() != std::size_t(width) * std::size_t(height) * 3)
        return false;
    image = CImage(width, height);
    image.rgb.assign(pixels.begin(), pixels.end());
    return true;
}
