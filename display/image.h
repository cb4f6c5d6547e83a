#pragma once

#include <cstdint>

#include "bsp/largeArray.h"
#include "maths/colour.h"

// An 8-bit RGB image, top row first, as a window's framebuffer holds it.
struct CImage {
    int width = 0;
    int height = 0;
    CLargeArray<std::uint8_t> rgb;  // width * height * 3 bytes

    CImage() = default;
    // A black image.
    CImage(int imageWidth, int imageHeight);
    // An image whose pixels are yet to be set, every one of them, by the caller.
    static CImage unset(int imageWidth, int imageHeight);

    // Stores the colour of pixel (column, row), row 0 being the bottom row.
    void setPixel(int column, int row, const CColour& colour) { setPixels(column, row, 1, &colour); }
    // The same for count pixels of a row from column on.
    void setPixels(int column, int row, int count, const CColour* colours);
    // The same, the colours given channel by channel: pixel k is (red[k],
    // green[k], blue[k]).
    void setPixelChannels(int column, int row, int count, const float* red, const float* green, const float* blue);

    const std::uint8_t* pixel(int x, int y) const { return &rgb[(std::size_t(y) * width + x) * 3]; }
};

// One channel as an 8-bit framebuffer stores it: clamped to [0, 1], scaled by
// 255 and rounded to nearest (even on ties), as Mesa converts a float colour.
std::uint8_t framebufferChannel(float value);
