/*
 * Reads a PNG file through libpng's simplified API and accepts only 8-bit RGB; image stays
 * untouched on failure.
 */
#include "support/pngRead.h"

#include <png.h>

#include <cstring>

bool readPng(const std::string& path, CImage& image)
{
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    // Must be noted before the next line overwrites the file's own format with the requested one.
    const bool rgb = png.format == PNG_FORMAT_RGB;
    png.format = PNG_FORMAT_RGB;
    CImage result(int(png.width), int(png.height));
    const bool read = png_image_finish_read(&png, nullptr, result.rgb.data(), 0, nullptr) != 0;
    png_image_free(&png);
    if (!rgb || !read)
        return false;
    image = std::move(result);
    return true;
}
