#include "packet/packetScene.h"

#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "app/scene.h"
#include "app/sceneChoice.h"
#include "bsp/failingAllocation.h"
#include "display/camera.h"
#include "tracer/rayTracer.h"

namespace {

// Out of memory anywhere in the build of the flat arrays with the tracer's
// pointer tree (the tracer itself and the arrays made after the trees
// included) ends it with std::bad_alloc and no tracer; the sanitizer build
// finds anything left behind.
TEST(PacketSceneMemoryTest, OutOfMemoryInTheBuildOfBothTreesLeavesNothing)
{
    CSceneChoice choice;
    choice.count = 20000;
    CObject* head = buildSceneChain(choice);
    CLight* lights = buildLights();
    CTreeBuild build;
    // Whether the build ran out of memory; left, the allocations it left of failing.
    auto buildBoth = [&](int threads, long long failing, long long* left = nullptr) {
        build.threads = threads;
        std::unique_ptr<CRayTracer> tracer;
        CTreeTotals totals;
        bool ranOut = false;
        failAllocation(failing);
        try {
            const std::unique_ptr<CPacketScene> scene =
                CPacketScene::build(head, 1, lights, camera.eye, build, totals, {}, &tracer);
            if (left != nullptr)
                *left = allocationsLeft();
            EXPECT_TRUE(scene);
            EXPECT_TRUE(tracer);
        } catch (const std::bad_alloc&) {
            ranOut = true;
            EXPECT_FALSE(tracer);
        }
        failAllocation(-1);
        return ranOut;
    };
    // The allocations of a whole build on one thread.
    const long long plenty = 1LL << 40;
    long long left = 0;
    ASSERT_FALSE(buildBoth(1, plenty, &left));
    const long long made = plenty - left;
    ASSERT_GT(made, 1000);

    std::vector<long long> failing = {0, 1, 7, made / 3, made / 2};
    for (long long last = made - 24; last < made; ++last)
        failing.push_back(last);
    for (const long long number : failing)
        EXPECT_TRUE(buildBoth(1, number)) << "allocation " << number << " of " << made;
    for (const long long number : {0LL, 7LL, made / 3, made / 2})
        EXPECT_TRUE(buildBoth(4, number)) << "allocation " << number << " of " << made << ", 4 threads";
    freeFence(head);
    delete[] lights;
}

}  // namespace
