// Messages of RayTracerBatch carry its prefix and name its options.

#include <gtest/gtest.h>

#include <memory>

#include "batch/run/runBatch.h"
#include "app/displayMessage.h"
#include "bsp/bspLeaf.h"
#include "bsp/bspNode.h"
#include "bsp/buildBSPTree.h"
#include "bsp/treeLimits.h"
#include "bsp/treeSettingNames.h"
#include "bsp/treeTooLarge.h"
#include "geometry/boundingBox.h"

namespace {

// The text of a build that finds the budget already spent: one leaf more passes it.
std::string pastBudget(int leavesSoFar, int referencesSoFar)
{
    const CTreeSettingNames saved = treeSettingNames;
    useBatchMessages();
    const int leaves = numLeafs;
    const int references = numObjInLeafs;
    numLeafs = leavesSoFar;
    numObjInLeafs = referencesSoFar;
    std::string text;
    try {
        std::unique_ptr<CBSPNode> tree(buildBSPTree(new CObjectList{nullptr}, CBoundingBox(), 5, 20));
    } catch (const CTreeTooLarge& tooLarge) {
        text = tooLarge.what();
    }
    numLeafs = leaves;
    numObjInLeafs = references;
    treeSettingNames = saved;
    return text;
}

TEST(BatchMessagesTest, TreeTooLargeSaysWhichOptionsToChange)
{
    EXPECT_EQ(pastBudget(maxTreeLeaves, 0),
              "BSP tree too large: more than 16777216 leaves; lower --depth or raise --leaf");
    EXPECT_EQ(pastBudget(0, maxTreeObjectRefs),
              "BSP tree too large: more than 268435456 objects in its leaves; lower --depth or --fence, or raise --leaf");
    // RayTracer's own names, for its three numbers.
    EXPECT_EQ(treeSettingNames.depth, std::string("maxTreeDepth"));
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
