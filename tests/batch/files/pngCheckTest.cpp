#include "batch/files/pngCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "output/pngWriter.h"
#include "support/scratchDirectoryTest.h"

namespace {

// The suite's tests stand in several files; the alias keeps its fixture one type.
using BatchOutputTest = CScratchDirectoryTest;

// Only a whole image may replace an old plot: a short write leaves a PNG that
// starts well and stops anywhere.
TEST_F(BatchOutputTest, OnlyAWholePngPassesTheCheck)
{
    CImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, CColour(float(x) / 16.0f, float(y) / 16.0f, 0.25f));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(encodePng(image, bytes), "");
    const std::string whole(bytes.begin(), bytes.end());
    std::string damaged = whole;
    damaged[whole.size() / 2] = char(damaged[whole.size() / 2] ^ 0x10);
    std::string badHeader = whole;
    badHeader[12] = 'X';  // the first chunk's type, no longer IHDR (and no longer its CRC)
    const struct {
        const char* label;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"whole", whole, ""},
        {"empty", "", "the image is empty"},
        {"signature only", whole.substr(0, 8), "the image is cut short"},
        {"cut in the header", whole.substr(0, 20), "the image is cut short"},
        {"cut in the middle", whole.substr(0, whole.size() / 2), "the image is cut short"},
        {"without its end chunk", whole.substr(0, whole.size() - 12), "the image is cut short"},
        {"one byte short", whole.substr(0, whole.size() - 1), "the image is cut short"},
        {"a flipped bit", damaged, "the image is damaged"},
        {"a broken first chunk", badHeader, "the image is damaged"},
        {"bytes after the end", whole + "x", "bytes after the end of the image"},
        {"not a PNG", "GIF89a and more", "not a PNG image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::ofstream(directory / "plot.png", std::ios::binary) << c.bytes;
        EXPECT_EQ(pngFileProblem(file("plot.png")), c.problem);
    }
}

}  // namespace
