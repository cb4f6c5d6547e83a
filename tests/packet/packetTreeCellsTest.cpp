// The flat tree read for its statistics and pictures: its cells against the
// pointer tree's of the same build.

#include "packet/packetTreeCells.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scenes/fence.h"
#include "bsp/treeCells.h"
#include "bsp/treeStatistics.h"
#include "display/camera.h"
#include "tests/packet/quietScene.h"
#include "support/quietBuild.h"
#include "tracer/rayTracer.h"

namespace {

void expectSameStatistics(const CTreeStatistics& flat, const CTreeStatistics& pointer)
{
    EXPECT_EQ(flat.nodes, pointer.nodes);
    EXPECT_EQ(flat.leaves, pointer.leaves);
    EXPECT_EQ(flat.emptyLeaves, pointer.emptyLeaves);
    EXPECT_EQ(flat.deepestLeaf, pointer.deepestLeaf);
    EXPECT_EQ(flat.references, pointer.references);
    EXPECT_EQ(flat.fewestObjects, pointer.fewestObjects);
    EXPECT_EQ(flat.medianObjects, pointer.medianObjects);
    EXPECT_EQ(flat.mostObjects, pointer.mostObjects);
    EXPECT_EQ(flat.leafSizes, pointer.leafSizes);
    EXPECT_EQ(flat.memoryBytes, pointer.memoryBytes);
    // Sums of the same terms in the same order: equal to the last bit.
    EXPECT_EQ(flat.predictedTraversals, pointer.predictedTraversals);
    EXPECT_EQ(flat.predictedLeafVisits, pointer.predictedLeafVisits);
    EXPECT_EQ(flat.predictedTests, pointer.predictedTests);
    EXPECT_EQ(flat.predictedCost, pointer.predictedCost);
}

bool sameBox(const CBoundingBox& a, const CBoundingBox& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Built straight from the chain, the flat tree gives every statistic and
// every cell of the pointer tree that the same build makes, for either rule,
// on any scene and any number of threads: trees of one leaf (whose list is
// the caller's), empty leaves, deep and parallel-built trees.
TEST(PacketTreeCellsTest, FlatTreeGivesThePointerTreesStatisticsAndCells)
{
    const struct {
        CSceneKind scene;
        int count, leaf, depth;
        CSplitRule::CKind rule;
        int threads;
    } cases[] = {
        {CSceneKind::fence, 300, 5, 0, CSplitRule::CKind::midpoint, 1},
        {CSceneKind::fence, 1, 5, 20, CSplitRule::CKind::midpoint, 1},
        {CSceneKind::fence, 500, 5, 20, CSplitRule::CKind::midpoint, 1},
        {CSceneKind::fence, 200, -1, 9, CSplitRule::CKind::midpoint, 1},
        {CSceneKind::fence, 3000, 1, 30, CSplitRule::CKind::sah, 3},
        {CSceneKind::scatter, 2000, 5, 20, CSplitRule::CKind::midpoint, 1},
        {CSceneKind::scatter, 2000, 2, 16, CSplitRule::CKind::sah, 1},
        {CSceneKind::clusters, 2000, 3, 24, CSplitRule::CKind::sah, 1},
        {CSceneKind::clusters, 300, 5, 0, CSplitRule::CKind::sah, 1},
        // Large enough for parts built on several threads.
        {CSceneKind::clusters, 40000, 5, 20, CSplitRule::CKind::midpoint, 15},
    };
    CLight* lights = buildLights();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << sceneKindName(c.scene) << " " << c.count << " " << c.leaf << " " << c.depth
                                        << (c.rule == CSplitRule::CKind::sah ? " sah " : " midpoint ") << c.threads
                                        << " threads");
        CObject* head = sceneChain(c.scene, c.count);
        const CTreeBuild build = treeBuild(c.leaf, c.depth, c.rule, c.threads);
        const CSahCosts costs{1.0, 5.0, 0.5};
        {
            const auto tracer = quietly([&] { return std::make_unique<CRayTracer>(head, 1, lights, build); });
            CTreeTotals totals;
            const std::unique_ptr<CPacketScene> flat = CPacketScene::build(head, 1, lights, camera.eye, build, totals);
            ASSERT_TRUE(flat);

            EXPECT_TRUE(sameBox(packetSceneBox(*flat), tracer->root->box));
            expectSameStatistics(treeStatistics(packetTreeCells(*flat), costs),
                                 treeStatistics(pointerTreeCells(tracer->root), costs));
            const std::vector<CTreeCell> flatCells = treeCells(packetTreeCells(*flat));
            const std::vector<CTreeCell> pointerCells = treeCells(pointerTreeCells(tracer->root));
            ASSERT_EQ(flatCells.size(), pointerCells.size());
            for (std::size_t i = 0; i < flatCells.size(); ++i) {
                EXPECT_TRUE(sameBox(flatCells[i].box, pointerCells[i].box)) << "cell " << i;
                EXPECT_EQ(flatCells[i].objects, pointerCells[i].objects) << "cell " << i;
            }
        }
        freeFence(head);
    }
    delete[] lights;
}

}  // namespace
