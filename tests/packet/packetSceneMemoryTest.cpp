#include "packet/packetScene.h"

#include <memory>
#include <new>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/fence.h"
#include "scenes/sceneChoice.h"
#include "bsp/failingAllocation.h"
#include "bsp/objectChain.h"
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

// The build announces the count of objects before it makes anything but the
// scene's own record and the chain's list, so that running out of memory for
// any array of the scene or its tree follows the announcement; and it runs
// out of memory wherever an allocation fails.
TEST(PacketSceneMemoryTest, OutOfMemoryAfterTheListFollowsTheAnnouncement)
{
    CLight* lights = buildLights();
    CTreeBuild build;
    build.threads = 1;
    const long long plenty = 1LL << 40;
    // The allocations made in gathering a chain's list, and in a build before it announces.
    auto gathering = [&](CObject* head) {
        failAllocation(plenty);
        chainObjects(head);
        const long long made = plenty - allocationsLeft();
        failAllocation(-1);
        return made;
    };
    auto beforeAnnouncing = [&](CObject* head) {
        long long made = -1;
        CTreeTotals totals;
        failAllocation(plenty);
        CPacketScene::build(head, 1, lights, camera.eye, build, totals,
                            [&](std::size_t) { made = plenty - allocationsLeft(); });
        failAllocation(-1);
        return made;
    };
    CSceneChoice choice;
    choice.count = 1;
    CObject* few = buildSceneChain(choice);
    choice.count = 30;
    CObject* head = buildSceneChain(choice);
    // What a larger scene adds before the announcement is its list's allocations alone.
    ASSERT_GE(beforeAnnouncing(few), 0);
    EXPECT_EQ(beforeAnnouncing(head) - gathering(head), beforeAnnouncing(few) - gathering(few));

    const std::size_t objects = chainObjects(head).size();
    const long long announcing = beforeAnnouncing(head);
    long long announced = -1;
    auto buildFailing = [&](long long failing) {
        announced = -1;
        CTreeTotals totals;
        bool ranOut = false;
        failAllocation(failing);
        try {
            CPacketScene::build(head, 1, lights, camera.eye, build, totals,
                                [&](std::size_t count) { announced = static_cast<long long>(count); });
        } catch (const std::bad_alloc&) {
            ranOut = true;
        }
        failAllocation(-1);
        return ranOut;
    };
    long long failing = 0;
    for (; buildFailing(failing); ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << ", " << announcing << " before announcing");
        EXPECT_EQ(announced, failing < announcing ? -1 : static_cast<long long>(objects));
    }
    EXPECT_GT(failing, announcing);
    EXPECT_EQ(announced, static_cast<long long>(objects));
    freeFence(few);
    freeFence(head);
    delete[] lights;
}

}  // namespace
