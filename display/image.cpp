#include "display/image.h"

#include <cstring>

CImage::CImage(int imageWidth, int imageHeight)
    : width(imageWidth), height(imageHeight), rgb(std::size_t(imageWidth) * std::size_t(imageHeight) * 3, 0)
{
}

CImage CImage::unset(int imageWidth, int imageHeight)
{
    CImage image;
    image.width = imageWidth;
    image.height = imageHeight;
    image.rgb.resize(std::size_t(imageWidth) * std::size_t(imageHeight) * 3);
    return image;
}

namespace {

// A colour's four channels at once, in the compiler's vector types (SSE2 or
// NEON, or plain code elsewhere).
typedef float CFloat4 __attribute__((vector_size(16)));
typedef std::int32_t CInt4 __attribute__((vector_size(16)));
typedef std::uint8_t CByte4 __attribute__((vector_size(4)));

// framebufferChannel of the colour's four channels at once.
CByte4 framebufferChannels(const CColour& colour)
{
    const CFloat4 value = {colour.r, colour.g, colour.b, colour.a};
    const CFloat4 shifted = value * (255.0f / 256.0f) + 32768.0f;
    CInt4 bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const CInt4 saturated = value >= 1.0f;
    return __builtin_convertvector(((bits & 0xff) & (value > 0.0f) & ~saturated) | (saturated & 0xff), CByte4);
}

}  // namespace

void CImage::setPixels(int column, int row, int count, const CColour* colours)
{
    if (count <= 0)
        return;
    std::uint8_t* p = &rgb[(std::size_t(height - 1 - row) * width + column) * 3];
    // Each pixel's fourth byte is the next one's first, written over by it.
    for (int k = 0; k + 1 < count; ++k, p += 3) {
        const CByte4 bytes = framebufferChannels(colours[k]);
        std::memcpy(p, &bytes, sizeof bytes);
    }
    const CByte4 last = framebufferChannels(colours[count - 1]);
    std::memcpy(p, &last, 3);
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
