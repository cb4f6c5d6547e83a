#include "bsp/treeStatistics.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/automaticDepth.h"
#include "bsp/buildBSPTree.h"
#include "bsp/uniformLines.h"
#include "bsp/wholeBoxWalk.h"
#include "support/stubObject.h"

namespace {

// The other fields of the rule keep their defaults; a caller that needs other costs sets them
// afterwards.
CSplitRule ruleOf(CSplitRule::CKind kind)
{
    CSplitRule rule;
    rule.kind = kind;
    return rule;
}

// Scenes whose trees are known: the figures follow from the build's rules.
TEST(TreeStatisticsTest, CountsTheShapeOfKnownTrees)
{
    // The first case splits down to depth 3 whatever the lists hold: 8 leaves and 7 internal nodes
    // make 15, and the two cubes fill one leaf each, leaving 6 empty. In the second, each of the 4
    // leaves lists all three cubes, which gives 12 references, and size 3 falls in bin 3.
    const struct {
        const char* name;
        int scene;  // 0: two small cubes in opposite corners; 1: three equal cubes; 2: none
        int leafSize, depth;
        long long nodes, leaves, empty;
        int deepest;
        long long references;
        int fewest;
        double median;
        int most;
        std::vector<long long> histogram;
    } cases[] = {
        {"split while depth lasts", 0, -1, 3, 15, 8, 6, 3, 2, 0, 0.0, 1, {6, 2}},
        {"straddling every plane", 1, 2, 2, 7, 4, 0, 2, 12, 3, 3.0, 3, {0, 0, 0, 4}},
        {"one leaf", 1, 5, 20, 1, 1, 0, 0, 3, 3, 3.0, 3, {0, 0, 0, 1}},
        {"two leaves of one, even median", 0, 1, 1, 3, 2, 0, 1, 2, 1, 1.0, 1, {0, 2}},
        {"an empty tree", 2, 1, 1, 1, 1, 1, 0, 0, 0, 0.0, 0, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        if (c.scene == 0) {
            scene.add(makeBox(0.0f, 0.1f, 0.0f, 0.1f, 0.0f, 0.1f));
            scene.add(makeBox(0.9f, 1.0f, 0.9f, 1.0f, 0.9f, 1.0f));
        } else if (c.scene == 1) {
            for (int i = 0; i < 3; ++i)
                scene.add(makeBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f));
        }
        // buildTree hands over a raw pointer; the unique_ptr owns the root and frees it at the end
        // of each case.
        const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), c.leafSize, c.depth));
        const CTreeStatistics s = treeStatistics(pointerTreeCells(root.get()), CSahCosts());
        EXPECT_EQ(s.nodes, c.nodes);
        EXPECT_EQ(s.leaves, c.leaves);
        EXPECT_EQ(s.emptyLeaves, c.empty);
        EXPECT_EQ(s.deepestLeaf, c.deepest);
        EXPECT_EQ(s.references, c.references);
        EXPECT_EQ(s.fewestObjects, c.fewest);
        EXPECT_EQ(s.medianObjects, c.median);
        EXPECT_EQ(s.mostObjects, c.most);
        EXPECT_EQ(s.leafSizes, c.histogram);
        EXPECT_GT(s.memoryBytes, std::size_t(0));
    }
}

// Random scenes under both rules: the histogram holds every leaf once, in the
// bin of its size, and the references are the leaves' list sizes summed.
TEST(TreeStatisticsTest, HistogramHoldsEveryLeafInItsBin)
{
    // The fixed seed repeats the same scenes on every run of a build.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> place(0.0f, 10.0f);
    for (const CSplitRule::CKind kind : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
        for (const int leafSize : {0, 1, 3, 8}) {
            CStubScene scene;
            for (int i = 0; i < 60; ++i) {
                // Declarators are evaluated from left to right, while the order of function
                // arguments is unspecified; drawing here fixes which number goes to which axis.
                const float x = place(random), y = place(random), z = place(random);
                scene.add(makeBox(x, x + 0.7f, y, y + 0.2f, z, z + 1.5f));
            }
            const std::unique_ptr<CBSPNode> root(
                buildTree(scene.list(), scene.bounds(), leafSize, 12, ruleOf(kind)));
            const CTreeStatistics s = treeStatistics(pointerTreeCells(root.get()), CSahCosts());
            std::vector<long long> expected;
            long long references = 0;
            for (const CLeafAt& at : leavesOf(root.get())) {
                const int size = int(at.leaf->objects->size());
                const std::size_t bin = std::size_t(leafSizeBin(size));
                EXPECT_GE(size, leafSizeBinFirst(int(bin)));
                EXPECT_LE(size, leafSizeBinLast(int(bin)));
                // The list grows to the highest bin used and never shrinks: a leaf of 5 objects,
                // bin 4, needs length 5. The comparison below therefore also rejects trailing
                // empty bins in leafSizes.
                expected.resize(std::max(expected.size(), bin + 1), 0);
                ++expected[bin];
                references += size;
            }
            long long sum = 0;
            for (const long long n : s.leafSizes)
                sum += n;
            EXPECT_EQ(sum, s.leaves);
            EXPECT_EQ(s.leafSizes, expected);
            EXPECT_EQ(s.references, references);
            // Every internal node has exactly two children, so there is one fewer of them than of
            // leaves.
            EXPECT_EQ(s.nodes, 2 * s.leaves - 1);
        }
    }
}

// From bin 2 on, bin b ends at 2^(b-1) and starts just above the end of the bin before: bin 4
// holds 5 to 8, bin 5 holds 9 to 16. The cases sit on both sides of these edges.
TEST(TreeStatisticsTest, LeafSizeBinsDoubleFromTwoOn)
{
    const struct {
        int objects, bin;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {8, 4}, {9, 5}, {16, 5}, {17, 6}, {1 << 20, 21}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        EXPECT_EQ(leafSizeBin(c.objects), c.bin);
        EXPECT_LE(leafSizeBinFirst(c.bin), c.objects);
        EXPECT_GE(leafSizeBinLast(c.bin), c.objects);
    }
}

// Lines spread evenly over all lines that meet the root box: a point on its
// surface taken by area, a direction into the box weighted by the cosine to
// the face's normal (see CUniformLines). Each line is followed through the
// whole box and every cell it meets is counted: the averages estimate the
// predicted figures.
TEST(TreeStatisticsTest, PredictedCostMatchesRandomLinesThroughTheRootBox)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> place(0.0f, 10.0f);
    CStubScene scene;
    for (int i = 0; i < 40; ++i) {
        const float x = place(random), y = place(random) * 0.4f, z = place(random) * 2.0f;
        scene.add(makeBox(x, x + 0.5f, y, y + 1.0f, z, z + 0.3f));
    }
    for (const CSplitRule::CKind kind : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
        SCOPED_TRACE(kind == CSplitRule::CKind::sah ? "sah" : "midpoint");
        const CSahCosts costs{1.0, 5.0, 0.5};
        CSplitRule rule = ruleOf(kind);
        rule.costs = costs;
        const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 2, 10, rule));
        const CTreeStatistics s = treeStatistics(pointerTreeCells(root.get()), costs);

        // The batch tool's uniform lines and walk, which its table sets beside the prediction.
        const CUniformLines lines(root->box, 200000, 5);
        const CWholeBoxWalk walk(pointerTreeCells(root.get()));
        CLineCells met;
        for (long long k = 0; k < lines.size(); ++k)
            met += walk.follow(lines.line(k));
        const double n = double(lines.size());
        const double visits = double(met.leafVisits) / n, tests = double(met.tests) / n,
                     traversals = double(met.traversals) / n;
        EXPECT_GT(s.predictedLeafVisits, 2.0) << "the tree should be more than a leaf or two";
        EXPECT_NEAR(visits, s.predictedLeafVisits, 0.02 * s.predictedLeafVisits);
        EXPECT_NEAR(tests, s.predictedTests, 0.02 * s.predictedTests);
        EXPECT_NEAR(traversals, s.predictedTraversals, 0.02 * s.predictedTraversals);
        EXPECT_NEAR(s.predictedCost, costs.traversal * s.predictedTraversals + costs.intersection * s.predictedTests,
                    1e-9 * s.predictedCost);
    }
}

// The logarithm is floored before it is scaled: a count just below a power of
// two takes the depth of the power below it; 32 (8 + 6.5) rounds up.
TEST(AutomaticDepthTest, EightPlusOnePointThreeFlooredLogTwoRounded)
{
    const struct {
        long long objects;
        int depth;
    } cases[] = {{0, 8},    {1, 8},     {2, 9},      {3, 9},       {31, 13},          {32, 15},
                 {63, 15},  {64, 16},   {501, 18},   {1000, 20},   {1023, 20},        {1024, 21},
                 {20001, 26}, {100001, 29}, {(1 << 22) + 1, 37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.objects);
        EXPECT_EQ(automaticTreeDepth(c.objects), c.depth);
    }
}

}  // namespace
