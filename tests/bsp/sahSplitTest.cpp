#include "bsp/sahSplit.h"

#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/boxAxes.h"
#include "bsp/buildBSPTree.h"
#include "support/stubObject.h"

namespace {

// Every face of every object strictly inside box tried as a plane, each object
// placed on the side its own box reaches, read straight off its faces: below
// when its low face lies below the plane, above when its high face lies above
// it (both when both), and below when it lies flat in the plane. The
// cheapest wins, lower axis then lower position first among equal costs.
CSahSplit bruteForceSplit(const CObjectList& objects, const CBoundingBox& box, const CSahCosts& costs)
{
    CSahSplit best;
    for (int axis = 0; axis < 3; ++axis) {
        std::vector<float> faces;
        for (CObject* object : objects)
            for (const float face : {object->box.*boxAxisMinimum[axis], object->box.*boxAxisMaximum[axis]})
                if (face > box.*boxAxisMinimum[axis] && face < box.*boxAxisMaximum[axis])
                    faces.push_back(face);
        std::sort(faces.begin(), faces.end());
        for (const float face : faces) {
            int back = 0, front = 0;
            for (CObject* object : objects) {
                const float low = object->box.*boxAxisMinimum[axis];
                const float high = object->box.*boxAxisMaximum[axis];
                const bool flatInPlane = low == face && high == face;
                back += low < face || flatInPlane;
                front += high > face;
            }
            const double cost = sahSplitCost(costs, box, axis, face, back, front);
            if (!best.found || cost < best.cost)
                best = {true, axis, face, back, front, cost};
        }
    }
    return best;
}

void expectSameSplit(const CSahSplit& found, const CSahSplit& expected)
{
    ASSERT_EQ(found.found, expected.found);
    if (!expected.found)
        return;
    EXPECT_EQ(found.axis, expected.axis);
    EXPECT_EQ(found.position, expected.position);
    EXPECT_EQ(found.backObjects, expected.backObjects);
    EXPECT_EQ(found.frontObjects, expected.frontObjects);
    EXPECT_EQ(found.cost, expected.cost);
}

// Small scenes of random boxes: some on a coarse grid so that faces coincide
// or lie within the classification tolerance of each other, some flat, and
// some reaching beyond the node's box.
TEST(SahSplitTest, SweepFindsTheBruteForcePlane)
{
    const CSahCosts costSets[] = {{}, {1.0, 5.0, 0.5}, {2.0, 1.0, 0.0}, {1.0, 80.0, 0.9}};
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grid(0, 12);
    std::uniform_real_distribution<float> anywhere(-1.0f, 7.0f);
    std::uniform_int_distribution<int> count(0, 24);
    for (int scene = 0; scene < 300; ++scene) {
        CStubScene stubs;
        const int n = count(random);
        for (int i = 0; i < n; ++i) {
            float low[3], high[3];
            for (int axis = 0; axis < 3; ++axis) {
                switch (scene % 3) {
                case 0:  // on a grid, with nudges about the tolerance
                    low[axis] = 0.5f * float(grid(random)) + (i % 4 == 1 ? 1.5e-6f : i % 4 == 2 ? -3e-6f : 0.0f);
                    high[axis] = low[axis] + 0.5f * float(grid(random) % 4);
                    break;
                default:
                    low[axis] = anywhere(random);
                    high[axis] = low[axis] + std::fabs(anywhere(random)) * 0.3f;
                }
            }
            stubs.add(makeBox(low[0], high[0], low[1], high[1], low[2], high[2]));
        }
        // The scene's own box, or a node box cutting through it.
        CBoundingBox box = scene % 2 == 0 ? stubs.bounds() : makeBox(0.5f, 4.0f, -0.5f, 3.0f, 1.0f, 5.0f);
        const std::unique_ptr<CObjectList> objects(stubs.list());
        const CSahCosts& costs = costSets[scene % 4];
        SCOPED_TRACE(testing::Message() << "scene " << scene << ", " << n << " objects");
        expectSameSplit(cheapestSahSplit(*objects, box, costs), bruteForceSplit(*objects, box, costs));
    }
}

TEST(SahSplitTest, CostWeighsEachSideByItsShareOfTheArea)
{
    // A 2 x 1 x 1 box, area 10; cut at x = 1 each half has area 6, at x = 0.5
    // the back has 4 and the front 8.
    const CBoundingBox box = makeBox(0, 2, 0, 1, 0, 1);
    const CSahCosts costs{1.0, 80.0, 0.5};
    const struct {
        float position;
        int back, front;
        double cost;
    } cases[] = {
        {1.0f, 2, 1, 1.0 + 80.0 * (0.6 * 2 + 0.6 * 1)},
        {0.5f, 3, 3, 1.0 + 80.0 * (0.4 * 3 + 0.8 * 3)},
        {1.0f, 2, 0, 1.0 + 80.0 * 0.5 * (0.6 * 2)},  // an empty side earns the bonus
        {1.0f, 0, 0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.position << " " << c.back << " " << c.front);
        EXPECT_NEAR(sahSplitCost(costs, box, 0, c.position, c.back, c.front), c.cost, 1e-9);
    }
    EXPECT_EQ(surfaceArea(box), 10.0);
    EXPECT_EQ(surfaceArea(CBoundingBox()), 0.0);
    EXPECT_EQ(sahLeafCost(costs, 3), 240.0);
}

CSplitRule sahRule(CSahCosts costs = {})
{
    CSplitRule rule;
    rule.kind = CSplitRule::CKind::sah;
    rule.costs = costs;
    return rule;
}

TEST(SahSplitTest, BuildSplitsOnlyWhereAPlaneBeatsTheLeaf)
{
    // Two far-apart cubes: the cut at the first one's inner face pays, and that
    // cube lies on its own side only. With room left in the depth and the leaf
    // size below one object, the heuristic also cuts the empty gap off the
    // second cube (an empty leaf). Cubes on top of one another offer no plane
    // inside their box; a depth budget of 0 or a leaf size they fit keeps them
    // together whatever the heuristic says.
    const struct {
        const char* name;
        bool apart;
        int leafSize, depth;
        std::vector<std::size_t> leafSizes;
    } cases[] = {
        {"apart", true, 1, 20, {1, 1}},
        {"on top of one another", false, 1, 20, {2}},
        {"apart, no depth", true, 1, 0, {2}},
        {"apart, leaf size 2", true, 2, 20, {2}},
        {"apart, split while depth lasts", true, -1, 20, {1, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        scene.add(makeBox(0, 1, 0, 1, 0, 1));
        if (c.apart)
            scene.add(makeBox(9, 10, 0, 1, 0, 1));
        else
            scene.add(makeBox(0, 1, 0, 1, 0, 1));
        const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), c.leafSize, c.depth, sahRule()));
        std::vector<std::size_t> sizes;
        for (const CLeafAt& at : leavesOf(root.get()))
            sizes.push_back(at.leaf->objects->size());
        EXPECT_EQ(sizes, c.leafSizes);
    }
}

// A row of n unit cubes along x, one apart, under costs that make every split
// dearer than its leaf: a node of fewer than 16 objects whose best split costs
// over 4 times its leaf stays a leaf, and along any path only two splits
// costlier than their leaf are made (the third would be one too many).
TEST(SahSplitTest, CostlySplitsStopAsTheTextbookStopsThem)
{
    const CSahCosts dearSteps{1000.0, 1.0, 0.0};
    const struct {
        const char* name;
        int cubes;
        CSahCosts costs;
        int leaves, deepest;
    } cases[] = {
        {"fewer than 16, hopeless", 15, dearSteps, 1, 0},
        {"16 and more: two bad refines along a path", 64, dearSteps, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        for (int i = 0; i < c.cubes; ++i)
            scene.add(makeBox(2.0f * i, 2.0f * i + 1.0f, 0, 1, 0, 1));
        const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 1, 30, sahRule(c.costs)));
        const std::vector<CLeafAt> leaves = leavesOf(root.get());
        int deepest = 0;
        for (const CLeafAt& at : leaves)
            deepest = std::max(deepest, at.depth);
        EXPECT_EQ(int(leaves.size()), c.leaves);
        EXPECT_EQ(deepest, c.deepest);
    }
}

TEST(SahSplitTest, BuildCutsAtTheChosenPlaneWithItsCounts)
{
    // A row of cubes along x, 1 apart, with one long box over the first three:
    // the tree's first cut is the chooser's, and the lists hold its counts.
    CStubScene scene;
    for (int i = 0; i < 8; ++i)
        scene.add(makeBox(2.0f * i, 2.0f * i + 1.0f, 0, 1, 0, 1));
    scene.add(makeBox(0, 5, 0, 1, 0, 1));
    const std::unique_ptr<CObjectList> objects(scene.list());
    const CSahSplit choice = cheapestSahSplit(*objects, scene.bounds(), CSahCosts());
    ASSERT_TRUE(choice.found);
    const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 1, 1, sahRule()));
    const auto* node = dynamic_cast<const CBSPInternalNode*>(root.get());
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->plane.nx, choice.axis == 0 ? 1.0f : 0.0f);
    EXPECT_EQ(node->plane.d, choice.position);
    EXPECT_EQ(int(listOf(node->back).size()), choice.backObjects);
    EXPECT_EQ(int(listOf(node->front).size()), choice.frontObjects);
}

}  // namespace
