/*
 * Draws a picture in memory by two routes, Cairo calls and direct writes to the surface's pixels,
 * and hands it on as PNG bytes, an image or a file. Cairo has to be told when its pixels are
 * touched from outside, so pixelsTouched records whether direct writes are pending: setPixel
 * raises it and flushPixels settles it. The text and output methods call flushPixels themselves,
 * but drawing through context() leaves that to the caller. Failures stay in the Cairo objects
 * until problem() reads them.
 */
#include "batch/pictures/cairoCanvas.h"

#include "output/atomicFile.h"

CCanvas::CCanvas(int width, int height)
    : surfaceWidth(width),
      surfaceHeight(height),
      surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      cr(cairo_create(surface))
{
    // Cairo returns an object in an error state rather than null, so problem() and the destructor
    // work even when creation failed. A new surface is black, hence the white paint.
    if (problem().empty()) {
        cairo_set_source_rgb(cr, 1.0, 1.0, 1.0);
        cairo_paint(cr);
    }
}

CCanvas::~CCanvas()
{
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

std::string CCanvas::problem() const
{
    // The surface is asked first, since a context made on a failed surface only repeats its error.
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS)
        status = cairo_status(cr);
    if (status == CAIRO_STATUS_SUCCESS)
        return {};
    return "cannot draw a " + std::to_string(surfaceWidth) + "x" + std::to_string(surfaceHeight) +
           " picture: " + cairo_status_to_string(status);
}

// Needs a canvas without a problem and a point inside it; neither is checked. The colour 255, 128,
// 0 is stored as 0x00FF8000.
void CCanvas::setPixel(int x, int y, const CRgb& colour)
{
    // Cairo must finish its pending drawing before the first direct write; later writes of the
    // same batch skip this.
    if (!pixelsTouched) {
        cairo_surface_flush(surface);
        pixelsTouched = true;
    }
    // Rows are a stride apart, in bytes, which Cairo may make longer than four bytes per pixel.
    unsigned char* row = cairo_image_surface_get_data(surface) + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(surface));
    // RGB24 keeps each pixel as one native-endian 32-bit word, 0x00RRGGBB.
    reinterpret_cast<std::uint32_t*>(row)[x] =
        (std::uint32_t(colour[0]) << 16) | (std::uint32_t(colour[1]) << 8) | std::uint32_t(colour[2]);
}

void CCanvas::flushPixels()
{
    if (pixelsTouched)
        cairo_surface_mark_dirty(surface);
    pixelsTouched = false;
}

void CCanvas::setColour(const CRgb& colour)
{
    cairo_set_source_rgb(cr, colour[0] / 255.0, colour[1] / 255.0, colour[2] / 255.0);
}

void CCanvas::selectFont(double size, bool bold)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
}

// Draws in whatever colour was set last.
void CCanvas::text(double x, double y, const std::string& line, double size, bool bold)
{
    flushPixels();
    selectFont(size, bold);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, line.c_str());
}

double CCanvas::textWidth(const std::string& line, double size, bool bold)
{
    selectFont(size, bold);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    // The advance is how far the pen moves, so spaces at the ends count, unlike in the width of
    // the ink.
    return extents.x_advance;
}

namespace {

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        bytes->insert(bytes->end(), data, data + length);
    } catch (...) {
        // An exception must not travel through Cairo's C code; the status makes it stop and
        // reaches encodePng as its result.
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::string CCanvas::encodePng(std::vector<std::uint8_t>& bytes)
{
    std::string error = problem();
    if (!error.empty())
        return error;
    flushPixels();
    cairo_surface_flush(surface);
    // A canvas with a problem leaves the caller's bytes as they were, while a failure during
    // encoding can leave part of a PNG in them.
    bytes.clear();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, appendBytes, &bytes);
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("cannot encode PNG: ") + cairo_status_to_string(status);
    return {};
}

// The caller checks problem() first, as writeCanvasFile does, because a failed surface has no
// pixels to read.
CImage CCanvas::image()
{
    flushPixels();
    cairo_surface_flush(surface);
    CImage pixels(surfaceWidth, surfaceHeight);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = std::size_t(cairo_image_surface_get_stride(surface));
    for (int y = 0; y < surfaceHeight; ++y) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
        std::uint8_t* out = &pixels.rgb[std::size_t(y) * std::size_t(surfaceWidth) * 3];
        for (int x = 0; x < surfaceWidth; ++x) {
            // The narrowing cast keeps the lowest byte: 0x00FF8000 gives 255, 128 and 0.
            out[3 * x] = std::uint8_t(row[x] >> 16);
            out[3 * x + 1] = std::uint8_t(row[x] >> 8);
            out[3 * x + 2] = std::uint8_t(row[x]);
        }
    }
    return pixels;
}

std::string writeCanvasPng(const std::string& path, CCanvas& canvas)
{
    std::vector<std::uint8_t> bytes;
    // Encoding ends in memory before the path is touched, so a failure here leaves an existing
    // file alone.
    const std::string error = canvas.encodePng(bytes);
    if (!error.empty())
        return cannotWrite(path, error);
    return writeFileAtomically(path, bytes.data(), bytes.size());
}

std::string writeCanvasFile(const std::string& path, CImageFormat format, CCanvas& canvas)
{
    if (format == CImageFormat::png)
        return writeCanvasPng(path, canvas);
    const std::string error = canvas.problem();
    if (!error.empty())
        return cannotWrite(path, error);
    return writeImageFile(path, format, canvas.image());
}
