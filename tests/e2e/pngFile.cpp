#include "pngFile.h"

#include <png.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace {

// libpng reports errors by longjmp; the text goes along with it.
void recordError(png_structp png, png_const_charp message)
{
    *static_cast<std::string*>(png_get_error_ptr(png)) = message;
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// Row pointers into the image, top row first as the file stores them.
std::vector<png_bytep> rowPointers(CImage& image)
{
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[std::size_t(y)] = &image.rgb[std::size_t(y) * std::size_t(image.width) * 3];
    return rows;
}

// The libpng calls, each group in a frame of its own that holds no C++ object
// and changes nothing after setjmp, since an error leaves it by longjmp.

bool writeImage(png_structp png, png_infop info, std::FILE* file, int width, int height, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

bool readHeader(png_structp png, png_infop info, std::FILE* file)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_init_io(png, file);
    png_read_info(png, info);
    return true;
}

bool readRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)) != 0)
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool writePng(const std::string& path, const CImage& image, std::string& error)
{
    if (image.width <= 0 || image.height <= 0) {
        error = "empty image";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot create " + path;
        return false;
    }
    CImage copy = image;  // libpng takes non-const rows
    std::vector<png_bytep> rows = rowPointers(copy);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, recordError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = info != nullptr && writeImage(png, info, file, image.width, image.height, rows.data());
    png_destroy_write_struct(&png, &info);
    if (std::fclose(file) != 0 && written) {
        error = "cannot write " + path;
        written = false;
    }
    return written;
}

bool readPng(const std::string& path, CImage& image, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &error, recordError, ignoreWarning);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool read = info != nullptr && readHeader(png, info, file);
    if (read && (png_get_bit_depth(png, info) != 8 || png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB ||
                 png_get_interlace_type(png, info) != PNG_INTERLACE_NONE)) {
        error = path + " is not an 8-bit RGB image";
        read = false;
    }
    if (read) {
        CImage result(int(png_get_image_width(png, info)), int(png_get_image_height(png, info)));
        std::vector<png_bytep> rows = rowPointers(result);
        read = readRows(png, rows.data());
        if (read)
            image = std::move(result);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return read;
}

std::string artefactPath(const std::string& fileName)
{
    std::filesystem::create_directories(CORVEL_E2E_ARTIFACTS_DIR);
    return (std::filesystem::path(CORVEL_E2E_ARTIFACTS_DIR) / fileName).string();
}
