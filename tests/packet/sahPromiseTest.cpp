#include <gtest/gtest.h>

#include <memory>

#include "bsp/automaticDepth.h"
#include "bsp/cellWalk.h"
#include "bsp/treeStatistics.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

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
    EXPECT_GT(with.emptyLeaves, without.emptyLeaves);
    EXPECT_NE(with.leaves, without.leaves);
}

}  // namespace
