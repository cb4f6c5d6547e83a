/*
 * Encodes an image with libpng into memory first, so that an encoding error never reaches the
 * output path, then hands the bytes to writeFileAtomically. The callbacks find their CPngTarget
 * through libpng's io and error pointers. A failure runs through keepError, which stores the text
 * and jumps back into writeImage; encodePng then frees the libpng structures and returns the text.
 */
#include "output/pngWriter.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>

#include "output/atomicFile.h"

namespace {

struct CPngTarget {
    std::vector<std::uint8_t>* bytes;
    char error[256];
};

void appendBytes(png_structp png, png_bytep data, png_size_t length)
{
    CPngTarget* target = static_cast<CPngTarget*>(png_get_io_ptr(png));
    // No exception may pass through libpng's C frames; its own error path unwinds them.
    bool full = false;
    try {
        target->bytes->insert(target->bytes->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        full = true;
    }
    // Raised only after the handler has ended, since a long jump out of a catch block would skip
    // the end of the exception.
    if (full)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

[[noreturn]] void keepError(png_structp png, png_const_charp message)
{
    CPngTarget* target = static_cast<CPngTarget*>(png_get_error_ptr(png));
    // A message of 255 characters or more is cut without a terminator; the zeroed array from
    // encodePng supplies it.
    std::strncpy(target->error, message, sizeof target->error - 1);
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// libpng reports errors by a long jump back here; nothing in this frame needs destroying.
bool writeImage(png_structp png, png_infop info, const CImage& image, png_bytep* rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

std::string encodePng(const CImage& image, std::vector<std::uint8_t>& bytes)
{
    CPngTarget target{&bytes, {}};
    bytes.clear();

    // Pointers into the image's own pixels, without a copy. The vector lives here and not in
    // writeImage, where a long jump could skip its destructor.
    std::vector<png_bytep> rows(std::size_t(image.height));
    for (int y = 0; y < image.height; ++y)
        rows[std::size_t(y)] = const_cast<png_bytep>(image.pixel(0, y));

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, keepError, ignoreWarning);
    if (png == nullptr)
        return "cannot start the PNG encoder";
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return "cannot start the PNG encoder";
    }
    png_set_write_fn(png, &target, appendBytes, flushNothing);
    const bool written = writeImage(png, info, image, rows.data());
    png_destroy_write_struct(&png, &info);
    if (!written) {
        // Drops the part encoded before the error.
        bytes.clear();
        return std::string("PNG encoder: ") + target.error;
    }
    return {};
}

std::string writePng(const std::string& path, const CImage& image)
{
    std::vector<std::uint8_t> bytes;
    const std::string error = encodePng(image, bytes);
    if (!error.empty())
        return cannotWrite(path, error);
    return writeFileAtomically(path, bytes.data(), bytes.size());
}
