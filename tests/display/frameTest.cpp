/*
 * Checks the view's half extents and inverse sizes that makeFrame derives from a field of view and
 * a window size. The corner test applies the pixel-to-view mapping to these fields itself, and
 * empty windows must keep their zero counts.
 */
#include "display/frame.h"

#include <gtest/gtest.h>

namespace {

TEST(FrameTest, FieldOfViewIsVerticalAndAspectWidensTheHorizontal)
{
    const CFrame f = makeFrame(35, 300, 200);
    EXPECT_EQ(f.rows, 200);
    EXPECT_EQ(f.cols, 300);
    // T is the tangent of half the field of view, tan 17.5 degrees; A is T times the aspect
    // 300/200.
    EXPECT_NEAR(f.T, 0.3153f, 5e-5f);
    EXPECT_NEAR(f.A, 0.4729f, 5e-5f);
    EXPECT_FLOAT_EQ(f.A, 1.5f * f.T);
    EXPECT_EQ(f.invW, 1.0f / 300);
    EXPECT_EQ(f.invH, 1.0f / 200);

    const CFrame wide = makeFrame(35, 600, 200);
    EXPECT_EQ(wide.rows, 200);
    EXPECT_EQ(wide.cols, 600);
    // Doubling the width must leave the vertical extent unchanged to the last bit.
    EXPECT_EQ(wide.T, f.T);
    EXPECT_FLOAT_EQ(wide.A, 2.0f * f.A);
}

struct CCornerCase {
    int column, row;
    float xs, ys;
};

// Each ray goes through its pixel's lower-left corner: column 0 looks along the
// left edge, the last column one pixel short of the right edge.
TEST(FrameTest, PixelCornersSpanTheView)
{
    const CFrame f = makeFrame(35, 300, 200);
    const CCornerCase cases[] = {
        {0, 0, -0.4729f, -0.3153f},
        {299, 199, 0.4698f, 0.3121f},
        {150, 100, 0.0f, 0.0f},
    };
    for (const CCornerCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "pixel (" << c.column << ", " << c.row << ")");
        // Column 299 gives 598/300 - 1 = 0.9933, times A is 0.4698.
        const float xs = (float(2 * c.column) * f.invW - 1.0f) * f.A;
        const float ys = (float(2 * c.row) * f.invH - 1.0f) * f.T;
        EXPECT_NEAR(xs, c.xs, 5e-5f);
        EXPECT_NEAR(ys, c.ys, 5e-5f);
    }
    EXPECT_EQ((0.0f * f.invW - 1.0f) * f.A, -f.A);
    EXPECT_EQ((0.0f * f.invH - 1.0f) * f.T, -f.T);
}

TEST(FrameTest, EmptyWindowHasNoRowsOrColumns)
{
    const struct {
        int width, height;
    } cases[] = {{0, 200}, {300, 0}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        // Only the counts are compared here, since a zero side has no finite inverse.
        const CFrame f = makeFrame(35, c.width, c.height);
        EXPECT_EQ(f.cols, c.width);
        EXPECT_EQ(f.rows, c.height);
    }
}

}  // namespace
