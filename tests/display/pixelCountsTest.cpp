/*
 * Checks that per-pixel counts of visited leaves and intersection tests agree with the frame
 * totals, with single rays and with a tree small enough to predict by hand. The parameterised test
 * renders each scene uncounted, then counted on one and on seven threads, and compares the
 * results. The other two tests retrace pixels through a helper that rebuilds the camera ray and
 * reads the tracer's global counters. Those counters run on from ray to ray, so the helper resets
 * them before it shades.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "scenes/fenceScene.h"
#include "bsp/bspLeaf.h"
#include "display/frame.h"
#include "display/frameStatistics.h"
#include "display/offscreenRenderer.h"
#include "tracer/rayTracer.h"

namespace {

// The 0LL start value makes the addition run in long long, whatever the element type; a plain 0
// would add up in int.
long long sum(const CCountVector& values) { return std::accumulate(values.begin(), values.end(), 0LL); }

// The first three values go to the scene in this order. A negative leaf limit is a valid setting,
// and depth 0 leaves the tree a single leaf.
struct CCountCase {
    int fence, leaf, depth, width, height;
};

// Scenes from one leaf to many, tiny to default sizes, odd image sides.
const CCountCase countCases[] = {
    {1, 5, 20, 17, 11}, {6, 2, 20, 64, 48}, {10, 3, 8, 40, 30}, {50, 1, 0, 33, 21},
    {200, -1, 6, 30, 20}, {500, 5, 20, 300, 200}, {500, 20, 3, 1, 1},
};

class PixelCountsTest : public testing::TestWithParam<CCountCase> {};

// Counting each pixel changes neither the image nor the totals, the pixel
// counts add up to the totals exactly, and no thread count changes any of it.
TEST_P(PixelCountsTest, SumToTheFrameTotalsForAnyThreadCount)
{
    const CCountCase c = GetParam();
    const CFenceScene scene(c.fence, c.leaf, c.depth);
    const CRendering plain = renderOffscreen(camera, scene.tracer, c.width, c.height, 1);
    EXPECT_TRUE(plain.counts.empty());

    // Filled by the one-thread pass and compared in the seven-thread pass, so 1 must stay first in
    // the list.
    CPixelCounts single;
    for (const int threads : {1, 7}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const CRendering counted = renderOffscreen(camera, scene.tracer, c.width, c.height, threads, CPixelCounting::on);
        ASSERT_EQ(counted.counts.width, c.width);
        ASSERT_EQ(counted.counts.height, c.height);
        EXPECT_EQ(counted.image.rgb, plain.image.rgb);
        EXPECT_EQ(counted.statistics.leafsVisited, plain.statistics.leafsVisited);
        EXPECT_EQ(counted.statistics.intersectionTests, plain.statistics.intersectionTests);
        EXPECT_EQ(sum(counted.counts.leafsVisited), counted.statistics.leafsVisited);
        EXPECT_EQ(sum(counted.counts.intersectionTests), counted.statistics.intersectionTests);
        if (threads == 1) {
            single = counted.counts;
        } else {
            EXPECT_EQ(counted.counts.leafsVisited, single.leafsVisited);
            EXPECT_EQ(counted.counts.intersectionTests, single.intersectionTests);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Settings, PixelCountsTest, testing::ValuesIn(countCases),
                         [](const testing::TestParamInfo<CCountCase>& info) {
                             const CCountCase& c = info.param;
                             // Test names take only letters, digits and underscores, so a minus
                             // sign is spelt out: {200, -1, 6, 30, 20} becomes
                             // fence200_leafMinus1_depth6_30x20.
                             return "fence" + std::to_string(c.fence) + "_leaf" +
                                    (c.leaf < 0 ? "Minus" + std::to_string(-c.leaf) : std::to_string(c.leaf)) +
                                    "_depth" + std::to_string(c.depth) + "_" + std::to_string(c.width) + "x" +
                                    std::to_string(c.height);
                         });

// The pixel (column, row) traced on its own, as the pixel loop defines its ray.
struct CLonePixel {
    CColour colour;
    long long leafsVisited, intersectionTests;
    bool cameraRayEntersSceneBox;
};

CLonePixel traceAlone(CRayTracer* tracer, int width, int height, int column, int row)
{
    const CFrame frame = makeFrame(camera.fov, width, height);
    // Rows count from the bottom of the view: row 0 gives ys = -T, and column 0 gives xs = -A.
    const float ys = (float(2 * row) * frame.invH - 1.0f) * frame.T;
    const float xs = (float(2 * column) * frame.invW - 1.0f) * frame.A;
    CRay ray(camera.eye, ((-camera.w + camera.u * xs) + camera.v * ys).normalise());
    // Clipping works on a copy, so the ray that gets shaded keeps its full range.
    CRay probe = ray;
    probe.clipToBox(tracer->root->box);

    resetFrameStatistics();
    CLonePixel alone;
    alone.colour = tracer->shade(ray);
    alone.leafsVisited = numLeafsVisited;
    alone.intersectionTests = numIntersectionTests;
    // Both ends are widened by 1e-5, so a ray that only grazes the box still counts as entering:
    // tmin = tmax = 1 compares 0.99999 with 1.00001.
    alone.cameraRayEntersSceneBox = probe.tmin - 1e-5f < probe.tmax + 1e-5f;
    return alone;
}

TEST(PixelCountsTest, OnePixelCountsWhatTracingItAloneCounts)
{
    const CFenceScene scene(500, 5, 20);
    const int width = 120, height = 80;
    const CRendering rendering = renderOffscreen(camera, scene.tracer, width, height, 4, CPixelCounting::on);
    // On the fence, on the floor in the shadows, and in the sky.
    for (const auto& [column, row] : {std::pair<int, int>{60, 40}, {20, 10}, {100, 30}, {5, 79}}) {
        SCOPED_TRACE(testing::Message() << "pixel (" << column << ", " << row << ")");
        const CLonePixel alone = traceAlone(scene.tracer, width, height, column, row);
        // The image stores its top row first while traced rows start at the bottom, so row 79 of
        // 80 is image row 0 and row 10 is row 69.
        const std::size_t i = rendering.counts.index(column, height - 1 - row);
        const std::uint8_t* p = rendering.image.pixel(column, height - 1 - row);
        // The counts are only comparable if both sides traced the same ray, so a differing colour
        // ends the test here.
        ASSERT_EQ(int(p[0]), int(framebufferChannel(alone.colour.r))) << "not the pixel's own ray";
        EXPECT_EQ(rendering.counts.leafsVisited[i], alone.leafsVisited);
        EXPECT_EQ(rendering.counts.intersectionTests[i], alone.intersectionTests);
    }
}

// One leaf lists every object, so every ray that enters the scene box tests
// them all: a pixel costs 0, 1 or 2 leaves' worth (camera ray, shadow ray).
TEST(PixelCountsTest, OneLeafTreeTestsEveryObjectForEachRayInTheSceneBox)
{
    const int panels = 40;
    const CFenceScene scene(panels, 5, 0);
    // The scene holds one object besides the panels, 41 in all. With depth 0 the root stays a leaf
    // despite the limit of 5.
    const long long objects = panels + 1;
    const int width = 60, height = 40;
    const CRendering rendering = renderOffscreen(camera, scene.tracer, width, height, 3, CPixelCounting::on);

    int sky = 0, hit = 0;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const std::size_t i = rendering.counts.index(column, height - 1 - row);
            const long long leafs = rendering.counts.leafsVisited[i];
            const long long tests = rendering.counts.intersectionTests[i];
            // With 41 objects in the only leaf, a pixel shows 0, 41 or 82 tests for 0, 1 or 2 leaf
            // visits.
            ASSERT_EQ(tests, objects * leafs) << "pixel (" << column << ", " << row << ")";
            ASSERT_LE(leafs, 2) << "pixel (" << column << ", " << row << ")";
            const bool entersBox = traceAlone(scene.tracer, width, height, column, row).cameraRayEntersSceneBox;
            ASSERT_EQ(leafs > 0, entersBox) << "pixel (" << column << ", " << row << ")";
            sky += leafs == 0;
            hit += leafs == 2;
        }
    }
    // Both kinds of pixel must occur, or the checks in the loop would pass without covering a ray
    // that misses the box or a shadow ray that enters it.
    EXPECT_GT(sky, 0) << "the view should show sky outside the scene box";
    EXPECT_GT(hit, 0);
}

}  // namespace
