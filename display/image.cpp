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

// framebufferChannel of four values at once, clamped first (NaN to 0): 1
// leaves 255 in the low bits as well.
CInt4 framebufferChannels(CFloat4 value)
{
    const CFloat4 zero = {0.0f, 0.0f, 0.0f, 0.0f}, one = {1.0f, 1.0f, 1.0f, 1.0f};
    value = value > 0.0f ? value : zero;
    value = value < 1.0f ? value : one;
    const CFloat4 shifted = value * (255.0f / 256.0f) + 32768.0f;
    CInt4 bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    return bits & 0xff;
}

CByte4 framebufferChannels(const CColour& colour)
{
    return __builtin_convertvector(framebufferChannels(CFloat4{colour.r, colour.g, colour.b, colour.a}), CByte4);
}

typedef std::uint64_t CWord2 __attribute__((vector_size(16)));
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "pixels are packed into words low byte first");

// Four pixels' bytes, r g b each, from their channels: 12 bytes, of which
// the first 3 * count are stored at p.
void storeFourPixels(const float* red, const float* green, const float* blue, int count, std::uint8_t* p)
{
    CFloat4 channels[3];
    const float* from[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        channels[c] = CFloat4{0.0f, 0.0f, 0.0f, 0.0f};
        std::memcpy(&channels[c], from[c], sizeof(float) * std::size_t(count));
    }
    const CInt4 pixels = framebufferChannels(channels[0]) | framebufferChannels(channels[1]) << 8 |
                         framebufferChannels(channels[2]) << 16;
    // Each pair of pixels' six bytes at the bottom of a 64-bit word, then the
    // two words' twelve bytes end to end.
    CWord2 pairs;
    std::memcpy(&pairs, &pixels, sizeof pairs);
    pairs = (pairs & 0xffffffu) | ((pairs >> 8) & 0xffffff000000u);
    const std::uint64_t bytes[2] = {pairs[0] | pairs[1] << 48, pairs[1] >> 16};
    std::memcpy(p, bytes, 3 * std::size_t(count));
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

void CImage::setPixelChannels(int column, int row, int count, const float* red, const float* green, const float* blue)
{
    if (count <= 0)
        return;
    std::uint8_t* p = &rgb[(std::size_t(height - 1 - row) * width + column) * 3];
    int k = 0;
    for (; k + 4 <= count; k += 4, p += 12)
        storeFourPixels(red + k, green + k, blue + k, 4, p);
    if (k < count)
        storeFourPixels(red + k, green + k, blue + k, count - k, p);
}
