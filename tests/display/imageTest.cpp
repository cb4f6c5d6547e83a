/*
 * Checks the conversion of float colours to bytes and the placing of pixels in an image whose
 * buffer starts with the top row. A shared table fixes what framebufferChannel returns; setPixels
 * is then held to framebufferChannel, and setPixelChannels to setPixels, so an error in the first
 * shows up before the others are judged. The last test fixes the flip between row numbers and
 * buffer rows.
 */
#include "display/image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

struct CChannelCase {
    float value;
    int expected;
};

const float inf = std::numeric_limits<float>::infinity();
// Values outside [0, 1] clamp, infinities included, and NaN becomes 0. The fractions of 255 lie on
// either side of a rounding boundary: 0.4 goes down to 0 and 0.6 up to 1.
const CChannelCase channelCases[] = {
        {-0.5f, 0},
        {-inf, 0},
        {std::nanf(""), 0},
        {0.0f, 0},
        {1.0f, 255},
        {1.4f, 255},
        {inf, 255},
        {std::nextafter(1.0f, 0.0f), 255},
        {0.5f, 128},            // 127.5: a tie, to even
        {0.25f, 64},            // 63.75
        {0.4f / 255.0f, 0},     // 0.4
        {0.6f / 255.0f, 1},     // 0.6
        {254.4f / 255.0f, 254},
        {254.6f / 255.0f, 255},
};

TEST(ImageTest, FramebufferChannelClampsAndRoundsToNearest)
{
    for (const CChannelCase& c : channelCases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value);
        // The cast makes a failure print a number rather than a character.
        EXPECT_EQ(int(framebufferChannel(c.value)), c.expected);
    }
}

// A byte turned into a float and back must survive, so rounding in the division may not shift any
// level.
TEST(ImageTest, FramebufferChannelKeepsEveryLevel)
{
    for (int level = 0; level < 256; ++level)
        EXPECT_EQ(int(framebufferChannel(float(level) / 255.0f)), level) << "level " << level;
}

// A row of pixels is stored channel by channel as framebufferChannel stores
// one: each case in each channel beside other values, then every level and
// values between them.
TEST(ImageTest, SetPixelsStoresEachChannelAsFramebufferChannel)
{
    std::vector<float> values;
    for (const CChannelCase& c : channelCases)
        values.push_back(c.value);
    values.push_back(-0.0f);
    values.push_back(std::numeric_limits<float>::denorm_min());
    // Steps are quarters of a level: step 4 is level 1, step 2 lies about halfway between two
    // levels, and the last, 1022, exceeds 1 and must clamp.
    for (int step = 0; step <= 4 * 255 + 2; ++step)
        values.push_back(float(step) / (4.0f * 255.0f));
    const int count = int(values.size());
    // The neighbours include NaN and a negative value, so a channel that leaks into another
    // changes its byte.
    const float others[3] = {0.75f, std::nanf(""), -1.0f};
    CImage image(count, 3);
    for (int channel = 0; channel < 3; ++channel) {
        std::vector<CColour> colours;
        for (int k = 0; k < count; ++k) {
            float rgb[3] = {others[0], others[1], others[2]};
            rgb[channel] = values[std::size_t(k)];
            colours.emplace_back(rgb[0], rgb[1], rgb[2]);
        }
        image.setPixels(0, channel, count, colours.data());
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE(testing::Message() << "value " << values[std::size_t(k)] << " in channel " << channel);
            // Each channel writes its own image row. Rows count from the bottom and pixel counts
            // from the top, so row 0 of three is found at y = 2.
            const std::uint8_t* p = image.pixel(k, 2 - channel);
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(int(p[c]), int(framebufferChannel(c == channel ? values[std::size_t(k)] : others[c])));
        }
    }
}

// Pixels given channel by channel are stored as setPixels stores them, at
// every count from 1 to past two groups of four and at odd columns, and
// nothing beside them is written: the pixels before and after keep their
// bytes.
TEST(ImageTest, SetPixelChannelsStoresWhatSetPixelsStores)
{
    std::vector<float> values;
    for (const CChannelCase& c : channelCases)
        values.push_back(c.value);
    values.push_back(-0.0f);
    for (int step = 0; step <= 4 * 255 + 2; ++step)
        values.push_back(float(step) / (4.0f * 255.0f));
    const int width = 13;
    for (const int column : {0, 1, 3}) {
        for (int count = 1; column + count <= width; ++count) {
            const std::size_t step = 3 * std::size_t(count);
            // Each slice supplies three values per pixel, and a tail too short for a full slice is
            // skipped: with 13 pixels, 26 slices of 39 use 1014 of the 1038 values.
            for (std::size_t first = 0; first + step <= values.size(); first += step) {
                SCOPED_TRACE(testing::Message() << count << " pixels from column " << column << ", values from "
                                                << first);
                std::vector<float> channels[3];
                std::vector<CColour> colours;
                for (int k = 0; k < count; ++k) {
                    const float* v = &values[first + 3 * std::size_t(k)];
                    for (int c = 0; c < 3; ++c)
                        channels[c].push_back(v[c]);
                    colours.emplace_back(v[0], v[1], v[2]);
                }
                CImage expected(width, 2), image(width, 2);
                // Both images start with the same nonzero filler, so comparing whole buffers also
                // exposes a write beside the requested pixels.
                for (CImage* i : {&expected, &image})
                    for (std::uint8_t& byte : i->rgb)
                        byte = 0x5a;
                expected.setPixels(column, 1, count, colours.data());
                image.setPixelChannels(column, 1, count, channels[0].data(), channels[1].data(), channels[2].data());
                // A fatal assertion ends the test at the first mismatch instead of repeating it
                // for later slices.
                ASSERT_EQ(image.rgb, expected.rgb);
            }
        }
    }
}

struct CSetPixelCase {
    int column, row;
    int x, y;  // where the pixel lands in the buffer, top row first
};

TEST(ImageTest, SetPixelPutsRowZeroAtTheBottom)
{
    // In an image two rows high, row 0 lands at y = 1 and row 1 at y = 0; columns are not
    // mirrored.
    const CSetPixelCase cases[] = {{0, 0, 0, 1}, {2, 0, 2, 1}, {0, 1, 0, 0}, {2, 1, 2, 0}};
    for (const CSetPixelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.column << ", " << c.row << ")");
        CImage image(3, 2);
        // 3 x 2 pixels of 3 bytes make 18, so rows have no padding.
        ASSERT_EQ(image.rgb.size(), 18u);
        image.setPixel(c.column, c.row, CColour(1.0f, 0.5f, 0.0f));
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                const std::uint8_t* p = image.pixel(x, y);
                // All other pixels must still hold the zeros of a new image.
                const bool set = (x == c.x && y == c.y);
                EXPECT_EQ(int(p[0]), set ? 255 : 0) << "at (" << x << ", " << y << ")";
                EXPECT_EQ(int(p[1]), set ? 128 : 0) << "at (" << x << ", " << y << ")";
                EXPECT_EQ(int(p[2]), 0) << "at (" << x << ", " << y << ")";
            }
        }
    }
}

}  // namespace
