#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

#include "batch/files/imageFile.h"
#include "display/colourMap.h"
#include "display/image.h"

// An RGB drawing surface for the batch tool's pictures: Cairo for text and
// shapes, direct pixel access for maps, and PNG bytes at the end.
class CCanvas {
public:
    // A white surface; problem() says why there is none (too large, no memory).
    CCanvas(int width, int height);
    ~CCanvas();
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    std::string problem() const;
    cairo_t* context() const { return cr; }
    int width() const { return surfaceWidth; }
    int height() const { return surfaceHeight; }

    // Pixel (x, y), y from the top, set without blending; call flushPixels()
    // before drawing with Cairo again.
    void setPixel(int x, int y, const CRgb& colour);
    void flushPixels();

    void setColour(const CRgb& colour);
    // Text in DejaVu Sans with its baseline starting at (x, y).
    void text(double x, double y, const std::string& line, double size, bool bold = false);
    double textWidth(const std::string& line, double size, bool bold = false);

    // The picture as PNG bytes. Returns an error text or "".
    std::string encodePng(std::vector<std::uint8_t>& bytes);

    // The picture's pixels, top row first; may throw std::bad_alloc.
    CImage image();

private:
    int surfaceWidth;
    int surfaceHeight;
    cairo_surface_t* surface;
    cairo_t* cr;
    bool pixelsTouched = false;

    void selectFont(double size, bool bold);
};

// Writes the canvas as a PNG to path whole or not at all. Returns an error text or "".
std::string writeCanvasPng(const std::string& path, CCanvas& canvas);

// The same in the given format.
std::string writeCanvasFile(const std::string& path, CImageFormat format, CCanvas& canvas);
