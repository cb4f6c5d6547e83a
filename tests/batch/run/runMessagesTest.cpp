// Messages of RayTracerBatch carry its prefix and name its options.

#include <gtest/gtest.h>

#include <memory>

#include "app/displayMessage.h"
#include "batch/run/runBatch.h"
#include "batch/run/settingRun.h"
#include "bsp/bspNode.h"
#include "bsp/buildBSPTree.h"
#include "bsp/treeTooLarge.h"
#include "support/stubObject.h"
#include "geometry/boundingBox.h"

namespace {

// The text of a setting's build of one leaf, with no room for it in one of
// the budgets.
std::string pastBudget(int leafBudget, int referenceBudget)
{
    CBatchSettings settings;
    CTreeBuild build = settingTreeBuild({1, 5, 20}, settings);
    build.leafBudget = leafBudget;
    build.referenceBudget = referenceBudget;
    std::string text;
    CTreeTotals totals;
    CStubScene scene;
    scene.add(makeBox(0, 1, 0, 1, 0, 1));
    try {
        std::unique_ptr<CBSPNode> tree(buildBSPTree(scene.list(), scene.bounds(), build, totals));
    } catch (const CTreeTooLarge& tooLarge) {
        text = tooLarge.what();
    }
    return text;
}

TEST(BatchMessagesTest, TreeTooLargeSaysWhichOptionsToChange)
{
    EXPECT_EQ(pastBudget(0, 1), "BSP tree too large: more than 0 leaves; lower --depth or raise --leaf");
    EXPECT_EQ(pastBudget(1, 0),
              "BSP tree too large: more than 0 objects in its leaves; lower --depth or --fence, or raise --leaf");
    // RayTracer's own names, for its three numbers.
    EXPECT_EQ(CTreeBuild().names.depth, std::string("maxTreeDepth"));
}

TEST(BatchMessagesDeathTest, EveryFatalMessageHasThePrefix)
{
    EXPECT_EXIT(
        {
            useBatchMessages();
            displayMessage(MSG_ERROR, "Too many hits!");
        },
        testing::ExitedWithCode(1), "^RayTracerBatch: Too many hits!\n$");
}

}  // namespace
