/*
 * Checks that fitWindow cuts a requested window to the GL limit on each side and then to a number
 * of pixels, giving a reason that is empty when nothing changed.
 */
#include "app/windowFit.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowFitTest, SidesStayWithinGLAndTheAreaWithinMemory)
{
    // 1000x250 for 1000 pixels shrinks both sides by the square root of 1000 / 250000, about
    // 0.063: 63.2x15.8, cut down to 63x15, or 945 pixels. A side of 1 stays 1, as 5000x1 shows.
    const struct {
        int width, height;
        long long maxPixels;
        int fitWidth, fitHeight;
        const char* reason;
    } cases[] = {
        {300, 200, 1LL << 30, 300, 200, ""},
        {16384, 16384, 1LL << 30, 16384, 16384, ""},
        {32767, 32767, 1LL << 30, 16384, 16384, "GL draws at most 16384x16384"},
        {16400, 60, 1LL << 30, 16384, 60, "GL draws at most 16384x16384"},
        {60, 20000, 1LL << 30, 60, 16384, "GL draws at most 16384x16384"},
        {1000, 1000, 250000, 500, 500, "memory holds about 250000 pixels"},
        {1000, 250, 1000, 63, 15, "memory holds about 1000 pixels"},
        {32767, 32767, 1000000, 1000, 1000, "GL draws at most 16384x16384, and memory holds about 1000000 pixels"},
        {5000, 1, 100, 100, 1, "memory holds about 100 pixels"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const CWindowFit fit = fitWindow(c.width, c.height, 16384, 16384, c.maxPixels);
        EXPECT_EQ(fit.width, c.fitWidth);
        EXPECT_EQ(fit.height, c.fitHeight);
        EXPECT_LE(1LL * fit.width * fit.height, c.maxPixels);
        EXPECT_EQ(fit.reason, c.reason);
    }
}

TEST(WindowFitTest, MemoryAllowsAtLeastTheDefaultWindow)
{
    EXPECT_GE(windowPixelBudget(), 300LL * 200LL);
}

}  // namespace
