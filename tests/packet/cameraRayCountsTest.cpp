#include <gtest/gtest.h>

#include <memory>

#include "display/cameraRayCounts.h"
#include "display/offscreenRenderer.h"
#include "packet/packetRenderer.h"
#include "support/frameStatisticsEqual.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

namespace {

struct CCameraCase {
    CSceneCase scene;
    int count, leaf, depth, width, height;
};

std::ostream& operator<<(std::ostream& out, const CCameraCase& c)
{
    return out << c.scene << " " << c.count << " leaf " << c.leaf << " depth " << c.depth << " at " << c.width << "x"
               << c.height;
}

class CameraRayCountsTest : public testing::TestWithParam<CCameraCase> {};

// The camera rays' counts a traced frame keeps are those of each pixel's ray
// asked alone for its nearest hit, with the reference loop on any number of
// threads and with every packet kernel.
TEST_P(CameraRayCountsTest, TheFrameKeepsTheCountsOfItsCameraRaysAlone)
{
    const CCameraCase& c = GetParam();
    const std::unique_ptr<CTracedScene> scene = quietScene(c.scene, c.count, c.leaf, c.depth);
    const CCameraRayCounts alone = countCameraRays(camera, *scene->tracer, c.width, c.height, 1);
    EXPECT_GT(alone.intersectionTests, 0);
    const auto expectAlone = [&](const CRendering& frame) {
        const CRayKindCounts& traced = frame.statistics.kind(CRayKind::camera);
        EXPECT_EQ(traced.rays, alone.rays);
        EXPECT_EQ(traced.raysThroughBox, alone.raysThroughBox);
        EXPECT_EQ(traced.leafsVisited, alone.leafsVisited);
        EXPECT_EQ(traced.intersectionTests, alone.intersectionTests);
    };
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "reference, " << threads << " threads");
        expectAlone(renderOffscreen(camera, scene->tracer, c.width, c.height, threads));
    }
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    ASSERT_TRUE(packets);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        expectAlone(renderBandInPackets(camera, *packets, *kernel, CBand::wholeFrame(c.width, c.height), 2));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CameraRayCountsTest,
    testing::Values(CCameraCase{{}, 500, 5, 20, 300, 200}, CCameraCase{{}, 500, 5, 20, 1, 1},
                    CCameraCase{{}, 1, 5, 20, 37, 23}, CCameraCase{{}, 500, 5, 0, 64, 48},
                    CCameraCase{{}, 500, -1, 12, 80, 60},
                    CCameraCase{{CSceneKind::fence, sahRule()}, 500, 5, 20, 120, 80},
                    CCameraCase{{CSceneKind::scatter, {}}, 500, 5, 20, 120, 80},
                    CCameraCase{{CSceneKind::scatter, sahRule()}, 500, 5, 20, 120, 80},
                    CCameraCase{{CSceneKind::clusters, {}}, 500, 5, 20, 120, 80},
                    CCameraCase{{CSceneKind::clusters, sahRule(1, 5, 0.5)}, 2000, 1, 30, 90, 60}));

}  // namespace
