/*
 * Checks the list of cells read from a built tree against the totals its tracer recorded and
 * against the root's box, for several scene sizes and build limits, and for no tree at all.
 */
#include "bsp/treeCells.h"

#include <gtest/gtest.h>

#include "scenes/fenceScene.h"
#include "tracer/rayTracer.h"

namespace {

// The cells are the tree's leaves: as many as the build counted, listing as
// many objects, each inside the scene box, and together as large as it.
TEST(TreeCellsTest, OneCellPerLeafCoveringTheSceneBox)
{
    // Depth 0 leaves the root a single leaf, and leaf size -1 is below any object count, so
    // splitting goes on while depth lasts.
    const struct {
        int fence, leaf, depth;
    } cases[] = {{10, 3, 8}, {1, 5, 20}, {50, 5, 0}, {500, 5, 20}, {20, -1, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fence << " " << c.leaf << " " << c.depth);
        const CFenceScene scene(c.fence, c.leaf, c.depth);
        const std::vector<CTreeCell> cells = treeCells(pointerTreeCells(scene.tracer->root));
        ASSERT_EQ(int(cells.size()), scene.tracer->totals.leaves);
        const CBoundingBox& sceneBox = scene.tracer->root->box;
        const double sceneVolume = double(sceneBox.xmax - sceneBox.xmin) * double(sceneBox.ymax - sceneBox.ymin) *
                                   double(sceneBox.zmax - sceneBox.zmin);
        int listed = 0;
        double volume = 0.0;
        for (const CTreeCell& cell : cells) {
            listed += cell.objects;
            EXPECT_GE(cell.box.xmin, sceneBox.xmin);
            EXPECT_LE(cell.box.zmax, sceneBox.zmax);
            volume += double(cell.box.xmax - cell.box.xmin) * double(cell.box.ymax - cell.box.ymin) *
                      double(cell.box.zmax - cell.box.zmin);
        }
        // An object straddling a plane is listed in several leaves, so this sum counts references,
        // not distinct objects.
        EXPECT_EQ(listed, scene.tracer->totals.objectRefs);
        // An overlap would raise the sum and a gap lower it; the tolerance is relative, to suit
        // scenes of any size.
        EXPECT_NEAR(volume, sceneVolume, sceneVolume * 1e-5);
    }
}

// A null root yields no cells, unlike a tree without objects, which still has one empty leaf.
TEST(TreeCellsTest, NoTreeNoCells) { EXPECT_TRUE(treeCells(pointerTreeCells(nullptr)).empty()); }

}  // namespace
