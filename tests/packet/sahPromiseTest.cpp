#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "bsp/automaticDepth.h"
#include "bsp/cellWalk.h"
#include "bsp/treeStatistics.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"
#include "tracer/uniformLineMeans.h"

namespace {

CTreeStatistics statisticsOf(const CTracedScene& scene, const CSahCosts& costs)
{
    return treeStatistics(pointerTreeCells(scene.tracer->root), costs);
}

// The empty bonus changes the trees of a clustered scene, whose gaps between
// clusters are the empty space it rewards cutting off, and the heuristic's
// trees there hold empty leaves. (The build lists an object whose face is the
// plane on its own side only, so a plane at the edge of a cluster leaves one
// side empty.)
TEST(SahPromiseTest, TheEmptyBonusChangesTheClusteredTree)
{
    const int count = 5000;
    const int depth = automaticTreeDepth(count + 1LL);
    const std::unique_ptr<CTracedScene> noBonus = quietScene({CSceneKind::clusters, sahRule(1, 80, 0)}, count, 1, depth);
    const std::unique_ptr<CTracedScene> halfBonus =
        quietScene({CSceneKind::clusters, sahRule(1, 80, 0.5)}, count, 1, depth);
    const CTreeStatistics without = statisticsOf(*noBonus, sahRule(1, 80, 0).costs);
    const CTreeStatistics with = statisticsOf(*halfBonus, sahRule(1, 80, 0.5).costs);
    EXPECT_GT(without.emptyLeaves, 0);
    EXPECT_GT(with.emptyLeaves, 0);
    EXPECT_TRUE(with.leaves != without.leaves || with.references != without.references ||
                with.emptyLeaves != without.emptyLeaves)
        << "the same tree with and without the bonus";
}

// What the heuristic promises: a tree of lower expected cost, for rays spread
// evenly over the lines through the scene box, than the midpoint tree's, on
// every scene and size, each rule at its own settings (the heuristic at leaf 1
// and the automatic depth, the midpoint rule at leaf 5 and depth 20) and
// costs weighed alike; and, measured on such lines, fewer tests per line,
// followed through the whole box as the expectation is and stopped at the
// first hit.
struct CPromiseCase {
    CSceneKind kind;
    int count;
};

std::ostream& operator<<(std::ostream& out, const CPromiseCase& c)
{
    return out << sceneKindName(c.kind) << " " << c.count;
}

class SahPromiseTableTest : public testing::TestWithParam<CPromiseCase> {};

TEST_P(SahPromiseTableTest, TheHeuristicsTreeCostsLessThanTheMidpointTree)
{
    const CPromiseCase& c = GetParam();
    const CSplitRule sah = sahRule();
    const std::unique_ptr<CTracedScene> midpoint = quietScene({c.kind, CSplitRule()}, c.count, 5, 20);
    const std::unique_ptr<CTracedScene> heuristic =
        quietScene({c.kind, sah}, c.count, 1, automaticTreeDepth(c.count + 1LL));
    const CTreeStatistics m = statisticsOf(*midpoint, sah.costs);
    const CTreeStatistics h = statisticsOf(*heuristic, sah.costs);
    EXPECT_LT(h.predictedCost, m.predictedCost);
    EXPECT_LT(h.predictedTests, m.predictedTests);

    const CUniformLines lines(midpoint->tracer->root->box, 20000);
    const CUniformLineMeans onMidpoint = uniformLineMeans(*midpoint->tracer, lines, 4);
    const CUniformLineMeans onHeuristic = uniformLineMeans(*heuristic->tracer, lines, 4);
    EXPECT_LT(onHeuristic.wholeBoxTests, onMidpoint.wholeBoxTests);
    EXPECT_LT(onHeuristic.firstHitTests, onMidpoint.firstHitTests);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SahPromiseTableTest,
                         testing::Values(CPromiseCase{CSceneKind::fence, 500}, CPromiseCase{CSceneKind::fence, 5000},
                                         CPromiseCase{CSceneKind::scatter, 500},
                                         CPromiseCase{CSceneKind::scatter, 5000},
                                         CPromiseCase{CSceneKind::clusters, 500},
                                         CPromiseCase{CSceneKind::clusters, 5000}));

}  // namespace
