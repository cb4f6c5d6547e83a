#include "display/image.h"

#include <cstring>

CImage::CImage(int imageWidth, int imageHeight)
    : width(imageWidth), height(imageHeight), rgb(std::size_t(imageWidth) * std::size_t(imageHeight) * 3, 0)
{
}

void CImage::setPixels(int column, int row, int count, const CColour* colours)
{
    std::uint8_t* p = &rgb[(std::size_t(height - 1 - row) * width + column) * 3];
    for (int k = 0; k < count; ++k, p += 3) {
        p[0] = framebufferChannel(colours[k].r);
        p[1] = framebufferChannel(colours[k].g);
        p[2] = framebufferChannel(colours[k].b);
    }
}

std::uint8_t framebufferChannel(float value)
{
    if (!(value > 0.0f))
        return 0;  // NaN too
    if (value >= 1.0f)
        return 255;
    // Adding 2^15 leaves value * 255 rounded in the low eight bits of the mantissa.
    const float shifted = value * (255.0f / 256.0f) + 32768.0f;
    std::uint32_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return std::uint8_t(bits & 0xffu);
}
