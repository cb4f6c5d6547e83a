/*
 * Compares the camera-ray statistics kept by a rendered frame with counts gathered independently,
 * one ray at a time. countCameraRaysAlone sends each pixel's ray through the tracer's nearest-hit
 * search and adds up what each one cost. The test then renders the same scene with the reference
 * loop and with the packet kernels, and requires equal counts from all of them. The counting pass,
 * the renderings and the packet compilation must use the same camera and scene, or the rays would
 * differ.
 */
#include <gtest/gtest.h>

#include <memory>

#include "bsp/bspLeaf.h"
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

// GoogleTest prints a failing parameter through this operator, so the report names the scene and
// its settings.
std::ostream& operator<<(std::ostream& out, const CCameraCase& c)
{
    return out << c.scene << " " << c.count << " leaf " << c.leaf << " depth " << c.depth << " at " << c.width << "x"
               << c.height;
}

// Every camera ray of a frame asked alone for its nearest hit, as the pixel
// loop asks, without shading.
CRayKindCounts countCameraRaysAlone(CRayTracer& tracer, int width, int height)
{
    const CFrame frame = makeFrame(camera.fov, width, height);
    CRayKindCounts counts;
    for (int row = 0; row < frame.rows; ++row) {
        for (int column = 0; column < frame.cols; ++column) {
            CRay ray(camera.eye, camera.pixelDirection(frame, column, row));
            // A new list for each ray keeps the hits of earlier pixels out of the search.
            CHitList hits;
            // The traversal counts keep running from ray to ray, so one ray's share is the
            // difference between the readings before and after it.
            const CTraversalCounts before = traversalCounts();
            tracer.intersect(ray, hits);
            const CTraversalCounts after = traversalCounts();
            ++counts.rays;
            // The comparison adds 1 or 0. A ray that visits three leaves adds 3 to leafsVisited
            // but only 1 here, and a ray that reaches no leaf adds nothing to either.
            counts.raysThroughBox += after.leafsVisited > before.leafsVisited;
            counts.leafsVisited += after.leafsVisited - before.leafsVisited;
            counts.intersectionTests += after.intersectionTests - before.intersectionTests;
            counts.hitTests += after.hitTests - before.hitTests;
        }
    }
    return counts;
}

class CameraRayCountsTest : public testing::TestWithParam<CCameraCase> {};

// The camera rays' counts a traced frame keeps are those of each pixel's ray
// asked alone for its nearest hit, with the reference loop on any number of
// threads and with every packet kernel.
TEST_P(CameraRayCountsTest, TheFrameKeepsTheCountsOfItsCameraRaysAlone)
{
    const CCameraCase& c = GetParam();
    const std::unique_ptr<CTracedScene> scene = quietScene(c.scene, c.count, c.leaf, c.depth);
    const CRayKindCounts alone = countCameraRaysAlone(*scene->tracer, c.width, c.height);
    // Guards against a scene that no ray reaches, where the comparisons would hold with zeros on
    // both sides.
    EXPECT_GT(alone.hitTests, 0);
    // Only the camera kind is compared, because the counting pass does no shading and so has no
    // figures for other rays.
    const auto expectAlone = [&](const CRendering& frame) {
        EXPECT_EQ(frame.statistics.kind(CRayKind::camera), alone);
    };
    // With three threads the frame's rows are shared out, and the total must still match the
    // single count.
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "reference, " << threads << " threads");
        expectAlone(renderOffscreen(camera, scene->tracer, c.width, c.height, threads));
    }
    const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
    // Fatal, because the loop below dereferences the pointer.
    ASSERT_TRUE(packets);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        expectAlone(renderBandInPackets(camera, *packets, *kernel, CBand::wholeFrame(c.width, c.height), 2));
    }
}

// The frames run from a single pixel to 300x200, and 37x23 is odd both ways, so packets of even
// size cannot tile it. Each case needs at least one hit test, the single pixel and the single
// object included.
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
