// One ray from the eye traced by a packet kernel alone, against the reference
// query: whether it hits, and the distance bit for bit.

#include "packet/eyeRayHit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "display/camera.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

namespace {

// Rays from the eye over and past the frame's view, edge to edge, and some
// turned away from the scene, on every scene and rule and by every kernel.
TEST(EyeRayHitTest, EveryKernelFindsTheReferenceHit)
{
    const CSceneCase scenes[] = {{CSceneKind::fence, {}}, {CSceneKind::scatter, sahRule()},
                                 {CSceneKind::clusters, {}}, {CSceneKind::clusters, sahRule()}};
    const CFrame frame = makeFrame(camera.fov, 300, 200);
    for (const CSceneCase& c : scenes) {
        SCOPED_TRACE(c);
        const std::unique_ptr<CTracedScene> scene = quietScene(c, 2000, 3, 20);
        const std::unique_ptr<CPacketScene> packets = CPacketScene::compile(*scene->tracer, camera.eye);
        ASSERT_TRUE(packets);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            int hits = 0, misses = 0;
            const int steps = 40;
            for (int i = -steps; i <= steps; ++i) {
                for (int j = -steps; j <= steps; ++j) {
                    // Up to one and a half times the frame's half-width, then behind the eye.
                    const float ys = 1.5f * float(i) / float(steps) * frame.T;
                    const float xs = 1.5f * float(j) / float(steps) * frame.A;
                    const CVec3df toward = (-camera.w + camera.u * xs) + camera.v * ys;
                    const CVec3df d = ((i + j) % 7 == 0 ? -toward : toward).normalise();
                    CRay ray(camera.eye, d);
                    CHitList reference;
                    scene->tracer->intersect(ray, reference);
                    float t = -1.0f;
                    const bool hit = eyeRayHit(*packets, *kernel, camera.eye, d, t);
                    ASSERT_EQ(hit, reference.count > 0) << i << " " << j;
                    if (!hit) {
                        ++misses;
                        continue;
                    }
                    ++hits;
                    EXPECT_EQ(std::memcmp(&t, &reference.hits[0].t, sizeof t), 0) << i << " " << j;
                }
            }
            EXPECT_GT(hits, 100);
            EXPECT_GT(misses, 100);
        }
    }
}

}  // namespace
