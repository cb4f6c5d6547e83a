#include "bsp/buildBSPTree.h"

#include <climits>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bsp/treeLimits.h"
#include "bsp/treeTooLarge.h"
#include "support/stubObject.h"

namespace {

// A tree over a stub scene, with the build's totals.
struct CBuiltTree {
    std::unique_ptr<CBSPNode> root;
    int leafs;
    int refs;
};

CBuiltTree build(CStubScene& scene, int maxNumObjInLeaf, int maxTreeDepth, const CBoundingBox& box)
{
    CTreeBuild settings;
    settings.maxNumObjInLeaf = maxNumObjInLeaf;
    settings.maxTreeDepth = maxTreeDepth;
    CTreeTotals totals;
    std::unique_ptr<CBSPNode> root(buildBSPTree(scene.list(), box, settings, totals));
    return {std::move(root), totals.leaves, totals.objectRefs};
}

CBuiltTree build(CStubScene& scene, int maxNumObjInLeaf, int maxTreeDepth)
{
    return build(scene, maxNumObjInLeaf, maxTreeDepth, scene.bounds());
}

CObjectList all(CStubScene& scene)
{
    std::unique_ptr<CObjectList> list(scene.list());
    return *list;
}

// Unit cubes in a row along x, one unit apart.
void addRow(CStubScene& scene, int n)
{
    for (int i = 0; i < n; ++i)
        scene.add(makeBox(2.0f * i, 2.0f * i + 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
}

TEST(BuildBSPTreeTest, SplitsOnlyAboveTheLeafSizeWhileBudgetRemains)
{
    const struct {
        int n, maxNumObjInLeaf, maxTreeDepth;
        int leafs, refs;
    } cases[] = {
        {3, 3, 1, 1, 3},         // n equal to the leaf size: a leaf
        {4, 3, 1, 2, 4},         // one more: split, the row parts in two
        {1, 0, 1, 2, 2},         // the lone cube straddles the cut
        {0, 0, 1, 1, 0},         // empty, not above the leaf size
        {0, -1, 1, 2, 0},        // empty, but above a negative leaf size
        {4, 3, 0, 1, 4},         // no budget: a leaf, whatever the leaf size
        {4, -1, 0, 1, 4},
        {4, 0, -3, 1, 4},
        {4, -1, INT_MIN, 1, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " objects, leaf size " << c.maxNumObjInLeaf << ", depth "
                                        << c.maxTreeDepth);
        CStubScene scene;
        addRow(scene, c.n);
        const CBuiltTree tree = build(scene, c.maxNumObjInLeaf, c.maxTreeDepth);
        EXPECT_EQ(tree.leafs, c.leafs);
        EXPECT_EQ(tree.refs, c.refs);
        EXPECT_EQ(int(leavesOf(tree.root.get()).size()), c.leafs);
        if (c.leafs == 1) {
            EXPECT_EQ(listOf(tree.root.get()), all(scene));
            EXPECT_EQ(extents(tree.root->box), extents(scene.bounds()));
        }
    }
}

TEST(BuildBSPTreeTest, NegativeLeafSizeSplitsEveryNodeDownToTheBudget)
{
    const struct {
        int numObjects;
        int maxTreeDepth;
        int nonEmptyLeafs;
    } cases[] = {{2, 0, 1}, {2, 1, 2}, {2, 2, 2}, {2, 3, 2}, {2, 6, 2}, {0, 3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.numObjects << " objects, depth " << c.maxTreeDepth);
        // Two small cubes in opposite corners: each lands in one leaf, the rest stay empty.
        CStubScene scene;
        if (c.numObjects == 2) {
            scene.add(makeBox(0.0f, 0.1f, 0.0f, 0.1f, 0.0f, 0.1f));
            scene.add(makeBox(0.9f, 1.0f, 0.9f, 1.0f, 0.9f, 1.0f));
        }
        const CBuiltTree tree = build(scene, -1, c.maxTreeDepth);

        const std::vector<CLeafAt> leaves = leavesOf(tree.root.get());
        ASSERT_EQ(int(leaves.size()), 1 << c.maxTreeDepth);
        EXPECT_EQ(tree.leafs, 1 << c.maxTreeDepth);
        EXPECT_EQ(tree.refs, c.numObjects);
        int nonEmpty = 0;
        for (const CLeafAt& at : leaves) {
            EXPECT_EQ(at.depth, c.maxTreeDepth);
            nonEmpty += at.leaf->objects->empty() ? 0 : 1;
        }
        EXPECT_EQ(nonEmpty, c.nonEmptyLeafs);
    }
}

TEST(BuildBSPTreeTest, ObjectsStraddlingEveryPlaneAreListedInEveryLeaf)
{
    for (int depth : {1, 2, 4}) {
        SCOPED_TRACE(depth);
        CStubScene scene;
        for (int i = 0; i < 3; ++i)
            scene.add(makeBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
        const CBuiltTree tree = build(scene, 2, depth);

        const std::vector<CLeafAt> leaves = leavesOf(tree.root.get());
        ASSERT_EQ(int(leaves.size()), 1 << depth);
        EXPECT_EQ(tree.leafs, 1 << depth);
        EXPECT_EQ(tree.refs, 3 << depth);
        for (const CLeafAt& at : leaves)
            EXPECT_EQ(*at.leaf->objects, all(scene));
    }
}

TEST(BuildBSPTreeTest, CutsTheLongestAxisAtItsMidpoint)
{
    const struct {
        const char* name;
        CBoundingBox box;
        int axis;
        float mid;
    } cases[] = {
        {"cube: x", makeBox(-3, 5, -3, 5, -3, 5), 0, 1.0f},
        {"y and z equal, longer than x: y", makeBox(0, 1, -3, 5, -1, 7), 1, 1.0f},
        {"x and z equal, longer than y: x", makeBox(-2, 2, 0, 1, 0, 4), 0, 0.0f},
        {"x and y equal, shorter than z: z", makeBox(0, 1, 0, 1, -3, 5), 2, 1.0f},
        {"z longest", makeBox(0, 1, 0, 2, 0, 3), 2, 1.5f},
        {"y longest", makeBox(0, 1, 10, 13, 0, 2), 1, 11.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A small cube in the minimum corner and one in the maximum corner.
        CStubScene scene;
        const CBoundingBox& b = c.box;
        scene.add(makeBox(b.xmin, b.xmin + 0.25f, b.ymin, b.ymin + 0.25f, b.zmin, b.zmin + 0.25f));
        scene.add(makeBox(b.xmax - 0.25f, b.xmax, b.ymax - 0.25f, b.ymax, b.zmax - 0.25f, b.zmax));
        const CBuiltTree tree = build(scene, 1, 1, c.box);

        const auto* node = dynamic_cast<const CBSPInternalNode*>(tree.root.get());
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->plane.nx, c.axis == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(node->plane.ny, c.axis == 1 ? 1.0f : 0.0f);
        EXPECT_EQ(node->plane.nz, c.axis == 2 ? 1.0f : 0.0f);
        EXPECT_EQ(node->plane.d, c.mid);
        EXPECT_EQ(extents(node->box), extents(c.box));

        std::array<float, 6> backBox = extents(c.box);
        std::array<float, 6> frontBox = extents(c.box);
        backBox[2 * c.axis + 1] = c.mid;
        frontBox[2 * c.axis] = c.mid;
        EXPECT_EQ(extents(node->back->box), backBox);
        EXPECT_EQ(extents(node->front->box), frontBox);
        EXPECT_EQ(listOf(node->back), CObjectList{&scene.objects[0]});
        EXPECT_EQ(listOf(node->front), CObjectList{&scene.objects[1]});
    }
}

TEST(BuildBSPTreeTest, ObjectsWithinTheToleranceOfThePlaneGoToBothSides)
{
    // The scene spans x from 0 to 2, so the cut is x = 1; corners within 2e-6 of it
    // count for neither side.
    const struct {
        float lowXmax, highXmin;
        bool lowInFront, highInBack;
    } cases[] = {
        {1.0f - 3e-6f, 1.5f, false, false},
        {1.0f - 1.5e-6f, 1.5f, true, false},
        {1.0f, 1.0f, true, true},
        {1.0f + 1.5e-6f, 1.0f - 1.5e-6f, true, true},
        {0.5f, 1.0f + 1.5e-6f, false, true},
        {0.5f, 1.0f + 3e-6f, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lowXmax << " " << c.highXmin);
        CStubScene scene;
        CObject* low = &scene.add(makeBox(0.0f, c.lowXmax, 0.0f, 1.0f, 0.0f, 1.0f));
        CObject* high = &scene.add(makeBox(c.highXmin, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f));
        const CBuiltTree tree = build(scene, 1, 1);

        const auto* node = dynamic_cast<const CBSPInternalNode*>(tree.root.get());
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->plane.d, 1.0f);
        EXPECT_EQ(listOf(node->back), (c.highInBack ? CObjectList{low, high} : CObjectList{low}));
        EXPECT_EQ(listOf(node->front), (c.lowInFront ? CObjectList{low, high} : CObjectList{high}));
    }
}

TEST(BuildBSPTreeTest, BothSidesKeepTheChainOrder)
{
    // Cut at x = 1: b(ack), f(ront) and s(traddling) objects interleaved in the chain.
    CStubScene scene;
    const float kinds[][2] = {{0.0f, 0.5f}, {1.5f, 2.0f}, {0.5f, 1.5f}, {0.2f, 0.4f}, {1.2f, 1.8f}, {0.0f, 2.0f}};
    for (const auto& x : kinds)
        scene.add(makeBox(x[0], x[1], 0.0f, 1.0f, 0.0f, 1.0f));
    const CBuiltTree tree = build(scene, 4, 1);

    const auto* node = dynamic_cast<const CBSPInternalNode*>(tree.root.get());
    ASSERT_NE(node, nullptr);
    auto o = [&](int i) -> CObject* { return &scene.objects[i]; };
    EXPECT_EQ(listOf(node->back), (CObjectList{o(0), o(2), o(3), o(5)}));
    EXPECT_EQ(listOf(node->front), (CObjectList{o(1), o(2), o(4), o(5)}));
}

}  // namespace

// A build passes a budget at the first leaf that takes it over, with the
// leaf budget checked first; the partly built tree is freed on the way out
// (the sanitizer build's leak check sees any that is not). Eight cubes in a
// row split down to depth 3: eight leaves of one cube each.
TEST(BuildBSPTreeBudgetTest, PassingABudgetRaisesWhatWasPassedAndFreesThePartTree)
{
    const std::string leaves = "BSP tree too large: more than ";
    const struct {
        int leafBudget, referenceBudget;
        std::string message;  // "" for a tree that fits
    } cases[] = {
        {8, 8, ""},
        {7, 8, leaves + "7 leaves; lower maxTreeDepth or raise maxNumObjInLeaf"},
        {8, 7, leaves + "7 objects in its leaves; lower maxTreeDepth or numFenceElements, or raise maxNumObjInLeaf"},
        {0, 0, leaves + "0 leaves"},
        {1, 0, leaves + "0 objects"},
        {2, 2, leaves + "2 leaves"},  // the third leaf passes both
        {3, 2, leaves + "2 objects"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.leafBudget << " leaves, " << c.referenceBudget << " references");
        CStubScene scene;
        addRow(scene, 8);
        CTreeBuild settings;
        settings.maxNumObjInLeaf = -1;
        settings.maxTreeDepth = 3;
        settings.leafBudget = c.leafBudget;
        settings.referenceBudget = c.referenceBudget;
        CTreeTotals totals;
        try {
            std::unique_ptr<CBSPNode> root(buildBSPTree(scene.list(), scene.bounds(), settings, totals));
            EXPECT_EQ(c.message, "") << "the build passed its budget without a word";
            EXPECT_EQ(totals, (CTreeTotals{8, 8}));
        } catch (const CTreeTooLarge& tooLarge) {
            EXPECT_THAT(tooLarge.what(), ::testing::StartsWith(c.message));
            EXPECT_NE(c.message, "");
        }
    }
}
