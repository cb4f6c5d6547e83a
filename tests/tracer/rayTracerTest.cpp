/*
 * Checks what building a tracer prints and what tree it leaves, using stub objects whose boxes
 * alone decide the cuts. One test compares the messages and root box for small scenes; the other
 * compares leaf depths and messages to show that depth budgets above maxBuildDepth change nothing.
 */
#include "tracer/rayTracer.h"

#include <algorithm>
#include <array>
#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/treeLimits.h"
#include "support/stubObject.h"

namespace {

// Fills nothing; it lets the empty chain go through the same table of fill functions as the other
// scenes.
void noObjects(CStubScene&) {}

// Cut at x = 1: two objects below, one across, one above; leaves of 3 and 2.
void fourAroundTheMiddle(CStubScene& scene)
{
    // The boxes span x from 0 to 2, hence the cut at 1. The third box lies on both sides and is
    // counted twice, so the average is (3 + 2) / 2 = 2.5.
    scene.add(makeBox(0.0f, 0.5f, 0.0f, 1.0f, 0.0f, 1.0f));
    scene.add(makeBox(0.2f, 0.8f, -0.5f, 0.5f, 0.0f, 1.0f));
    scene.add(makeBox(0.5f, 1.5f, 0.0f, 1.0f, 0.5f, 1.5f));
    scene.add(makeBox(1.5f, 2.0f, 0.0f, 1.0f, -0.25f, 1.0f));
}

// Three objects that straddle every cut.
void threeAlike(CStubScene& scene)
{
    // No cut separates them, so only the depth limit ends the build: depth 2 gives 4 leaves of 3
    // objects, and the average stays 12 / 4 = 3.
    for (int i = 0; i < 3; ++i)
        scene.add(makeBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
}

TEST(RayTracerTest, ReportsTheBuildAndTheSizeOfTheTree)
{
    // Root boxes list the low and high ends of x, y and z in turn. The empty chain keeps an
    // inverted box, with each low end above its high end.
    const struct {
        const char* name;
        void (*fill)(CStubScene&);
        int maxNumObjInLeaf, maxTreeDepth;
        const char* output;
        std::array<float, 6> rootBox;
    } cases[] = {
        {"empty chain", noObjects, 5, 20,
         "Building BSP tree with 0 objects\n"
         "Done. Tree contains 1 leaves, with an average of 0 objects per leaf.\n",
         {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f}},
        {"average 2.5", fourAroundTheMiddle, 3, 20,
         "Building BSP tree with 4 objects\n"
         "Done. Tree contains 2 leaves, with an average of 2.5 objects per leaf.\n",
         {0.0f, 2.0f, -0.5f, 1.0f, -0.25f, 1.5f}},
        {"no depth budget", fourAroundTheMiddle, 0, 0,
         "Building BSP tree with 4 objects\n"
         "Done. Tree contains 1 leaves, with an average of 4 objects per leaf.\n",
         {0.0f, 2.0f, -0.5f, 1.0f, -0.25f, 1.5f}},
        {"average 3", threeAlike, 2, 2,
         "Building BSP tree with 3 objects\n"
         "Done. Tree contains 4 leaves, with an average of 3 objects per leaf.\n",
         {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        c.fill(scene);
        const CBuiltTracer built = buildTracer(scene.head(), c.maxNumObjInLeaf, c.maxTreeDepth);
        EXPECT_EQ(built.output, c.output);
        EXPECT_EQ(extents(built.tracer->root->box), c.rootBox);
    }
}

// Depths come in the order of the walk, so equal lists mean the same leaves at the same levels in
// the same order.
std::vector<int> leafDepths(const CRayTracer& tracer)
{
    std::vector<int> depths;
    for (const CLeafAt& at : leavesOf(tracer.root))
        depths.push_back(at.depth);
    return depths;
}

TEST(RayTracerTest, DepthBudgetsAboveTheCapBuildTheSameTree)
{
    // Two points 1e-4 apart and a third 1e30 away: every cut down to their distance
    // leaves one side empty, so the tree is a path that ends of itself after more
    // than a hundred levels.
    CStubScene scene;
    scene.add(makeBox(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    scene.add(makeBox(1e-4f, 1e-4f, 0.0f, 0.0f, 0.0f, 0.0f));
    scene.add(makeBox(1e30f, 1e30f, 0.0f, 0.0f, 0.0f, 0.0f));

    const CBuiltTracer reference = buildTracer(scene.head(), 1, maxBuildDepth);
    const std::vector<int> depths = leafDepths(*reference.tracer);
    const int deepest = *std::max_element(depths.begin(), depths.end());
    // The path must be long enough to be a real test, yet end below the cap; otherwise the cap
    // itself would have shaped the reference.
    ASSERT_GT(deepest, 100);
    ASSERT_LT(deepest, maxBuildDepth);
    // A path has one leaf beside each level and two at the bottom: a deepest level of 3 means 4
    // leaves.
    EXPECT_EQ(int(depths.size()), deepest + 1);
    // A budget of 50 cuts the path short and changes the printed totals, so the messages do reveal
    // a different tree.
    EXPECT_NE(buildTracer(scene.head(), 1, 50).output, reference.output);

    for (int budget : {maxBuildDepth + 1, 1 << 20, INT_MAX}) {
        SCOPED_TRACE(budget);
        const CBuiltTracer built = buildTracer(scene.head(), 1, budget);
        EXPECT_EQ(built.output, reference.output);
        EXPECT_EQ(leafDepths(*built.tracer), depths);
    }
}

}  // namespace
