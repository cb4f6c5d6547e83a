#include "display/offscreenRenderer.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/fenceScene.h"
#include "display/frame.h"
#include "display/pixelSink.h"

namespace {

void expectSameStatistics(const CFrameStatistics& actual, const CFrameStatistics& expected)
{
    EXPECT_EQ(actual.shadeRays, expected.shadeRays);
    EXPECT_EQ(actual.shadowTestRays, expected.shadowTestRays);
    EXPECT_EQ(actual.intersectionTests, expected.intersectionTests);
    EXPECT_EQ(actual.leafsVisited, expected.leafsVisited);
}

class CColourSink : public CPixelSink {
public:
    std::vector<CColour> colours;  // in the order they arrive
    void pixel(int, int, const CColour& colour) override { colours.push_back(colour); }
};

TEST(OffscreenRendererTest, ThreadCountChangesNeitherImageNorStatistics)
{
    const CFenceScene scene(6, 2, 20);
    const CRendering single = renderOffscreen(camera, scene.tracer, 64, 48, 1);
    ASSERT_EQ(single.image.width, 64);
    ASSERT_EQ(single.image.height, 48);
    ASSERT_EQ(single.image.rgb.size(), 64u * 48u * 3u);
    EXPECT_GE(single.statistics.shadeRays, 64 * 48);
    EXPECT_GT(single.statistics.leafsVisited, 0);

    for (const int threads : {3, 8}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        const CRendering parallel = renderOffscreen(camera, scene.tracer, 64, 48, threads);
        EXPECT_EQ(parallel.image.rgb, single.image.rgb);
        expectSameStatistics(parallel.statistics, single.statistics);
    }
}

// The image holds the colours of the window's pixel loop, bottom row last.
TEST(OffscreenRendererTest, ImageHoldsThePixelLoopColours)
{
    const CFenceScene scene(6, 2, 20);
    const int width = 20, height = 15;
    const CRendering rendering = renderOffscreen(camera, scene.tracer, width, height, 2);

    CColourSink sink;
    camera.traceRows(makeFrame(camera.fov, width, height), scene.tracer, 0, height, sink);
    ASSERT_EQ(sink.colours.size(), std::size_t(width * height));

    bool varied = false;
    for (int i = 0; i < height; ++i) {
        for (int j = 0; j < width; ++j) {
            const CColour& c = sink.colours[std::size_t(i * width + j)];
            const std::uint8_t* p = rendering.image.pixel(j, height - 1 - i);
            ASSERT_EQ(int(p[0]), int(framebufferChannel(c.r))) << "pixel (" << j << ", " << i << ")";
            ASSERT_EQ(int(p[1]), int(framebufferChannel(c.g))) << "pixel (" << j << ", " << i << ")";
            ASSERT_EQ(int(p[2]), int(framebufferChannel(c.b))) << "pixel (" << j << ", " << i << ")";
            varied = varied || p[0] != rendering.image.pixel(0, 0)[0];
        }
    }
    EXPECT_TRUE(varied) << "the scene should not fill the whole view with one colour";
}

TEST(OffscreenRendererTest, EmptyImageTracesNothing)
{
    const CFenceScene scene(2, 5, 20);
    for (const auto& size : {std::pair<int, int>{0, 20}, std::pair<int, int>{20, 0}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        const CRendering rendering = renderOffscreen(camera, scene.tracer, size.first, size.second, 3);
        EXPECT_TRUE(rendering.image.rgb.empty());
        expectSameStatistics(rendering.statistics, CFrameStatistics());
    }
}

// The figures the window reports for the default scene at its start-up size.
TEST(OffscreenRendererTest, DefaultSceneStatistics)
{
    const CFenceScene scene(500, 5, 20);
    CFrameStatistics expected;
    expected.shadeRays = 60000;
    expected.shadowTestRays = 27422;
    expected.intersectionTests = 1243525;
    expected.leafsVisited = 257361;
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        expectSameStatistics(renderOffscreen(camera, scene.tracer, 300, 200, threads).statistics, expected);
    }
}

}  // namespace
