// A program written against the window program's own interface: buildScene
// with three numbers, the rayTracer that main sets and display reads, and
// buildBSPTree with two numbers that adds to the process's totals.
#include "app/scene.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <type_traits>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/buildBSPTree.h"
#include "tracer/rayTracer.h"

static_assert(std::is_same_v<decltype(&buildScene), CRayTracer* (*)(int, int, int)>);
static_assert(std::is_same_v<decltype(rayTracer), CRayTracer*>);
static_assert(std::is_same_v<decltype(numLeafs), int> && std::is_same_v<decltype(numObjInLeafs), int>);

namespace {

// The overload with two numbers, picked by its exact type.
CBSPNode* (*const twoNumberBuild)(CObjectList*, const CBoundingBox&, int, int) = buildBSPTree;

// rayTracer as it is before main sets it.
CRayTracer* const rayTracerAtStart = rayTracer;

struct CTreeCount {
    int leaves = 0;
    int objectRefs = 0;
};

void countLeaves(const CBSPNode* node, CTreeCount& count)
{
    if (const auto* leaf = dynamic_cast<const CBSPLeaf*>(node)) {
        ++count.leaves;
        count.objectRefs += int(leaf->objects->size());
        return;
    }
    const auto* inner = dynamic_cast<const CBSPInternalNode*>(node);
    ASSERT_NE(inner, nullptr);
    countLeaves(inner->back, count);
    countLeaves(inner->front, count);
}

// Whether two trees have the same planes, the same leaves and the same lists in the same order.
bool sameTree(const CBSPNode* a, const CBSPNode* b)
{
    const auto* leafA = dynamic_cast<const CBSPLeaf*>(a);
    const auto* leafB = dynamic_cast<const CBSPLeaf*>(b);
    if (leafA != nullptr || leafB != nullptr)
        return leafA != nullptr && leafB != nullptr && *leafA->objects == *leafB->objects;
    const auto* innerA = static_cast<const CBSPInternalNode*>(a);
    const auto* innerB = static_cast<const CBSPInternalNode*>(b);
    return innerA->plane.nx == innerB->plane.nx && innerA->plane.ny == innerB->plane.ny &&
           innerA->plane.nz == innerB->plane.nz && innerA->plane.d == innerB->plane.d &&
           sameTree(innerA->back, innerB->back) && sameTree(innerA->front, innerB->front);
}

// The objects of a fence of panels on its floor, and the box around them.
struct CFenceObjects {
    explicit CFenceObjects(int panels) : head(buildFence(panels))
    {
        for (CObject* object = head; object != nullptr; object = object->next) {
            objects.push_back(object);
            box.merge(object->box);
        }
    }
    ~CFenceObjects() { freeFence(head); }
    CFenceObjects(const CFenceObjects&) = delete;
    CFenceObjects& operator=(const CFenceObjects&) = delete;

    CObject* head;
    CObjectList objects;
    CBoundingBox box;
};

TEST(ProgramFormsTest, BuildSceneMakesTheFenceItsLightAndATracerAndPrintsTheTreeMessages)
{
    ASSERT_EQ(rayTracerAtStart, nullptr);
    const int leavesBefore = numLeafs;
    const int refsBefore = numObjInLeafs;

    testing::internal::CaptureStdout();
    rayTracer = buildScene(10, 3, 8);
    std::cout.flush();
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(rayTracer, nullptr);
    EXPECT_EQ(printed,
              "Building BSP tree with 11 objects\n"
              "Done. Tree contains 48 leaves, with an average of 2.16667 objects per leaf.\n");
    EXPECT_EQ(numLeafs - leavesBefore, 48);
    EXPECT_EQ(numObjInLeafs - refsBefore, 104);

    // Panels 0 to 9, each 1 x 10 and facing +x, then the floor facing +y.
    int objects = 0;
    CObject* last = nullptr;
    for (CObject* object = rayTracer->head; object != nullptr; object = object->next, ++objects)
        last = object;
    EXPECT_EQ(objects, 11);
    ASSERT_NE(last, nullptr);
    EXPECT_FLOAT_EQ(last->box.xmin, -10.0f);
    EXPECT_FLOAT_EQ(last->box.xmax, 10.0f);
    EXPECT_NEAR(last->box.zmin, -19.0f, 1e-4f);
    EXPECT_EQ(last->material.shininess, 0.0f);
    EXPECT_EQ(rayTracer->head->material.shininess, 50.0f);
    EXPECT_NEAR(rayTracer->head->box.zmin, -1.0f, 1e-4f);
    EXPECT_NEAR(rayTracer->head->box.zmax, 0.0f, 1e-4f);
    ASSERT_EQ(rayTracer->numLights, 1);
    EXPECT_EQ(rayTracer->lights[0].position[0], 1000000.0f);
    EXPECT_EQ(rayTracer->lights[0].position[1], 1000000.0f);
    EXPECT_EQ(rayTracer->lights[0].position[2], 0.0f);

    // The same tree as the midpoint rule's on one thread.
    CFenceObjects fence(10);
    CBSPNode* alone = twoNumberBuild(new CObjectList(fence.objects), fence.box, 3, 8);
    CTreeCount count;
    countLeaves(alone, count);
    EXPECT_EQ(count.leaves, 48);
    delete alone;

    // A key that changes the setting replaces the scene.
    CRayTracer* replaced = rayTracer;
    testing::internal::CaptureStdout();
    rayTracer = buildScene(1, 5, 20);
    std::cout.flush();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Building BSP tree with 2 objects\n"
              "Done. Tree contains 1 leaves, with an average of 2 objects per leaf.\n");
    freeScene(replaced);
    EXPECT_NE(rayTracer, replaced);
}

// The form with two numbers is the tree the settings make under the midpoint
// rule on one thread, and it adds its totals to the process's.
TEST(ProgramFormsTest, BuildBSPTreeWithTwoNumbersAddsToTheProcessTotals)
{
    const struct {
        const char* label;
        int panels;  // the floor comes after them
        int maxNumObjInLeaf;
        int maxTreeDepth;
        bool split;
        int leaves;
    } cases[] = {
        {"as many objects as a leaf holds", 3, 4, 5, false, 1},
        {"one more than a leaf holds", 4, 4, 5, true, -1},
        {"no depth budget", 20, 0, 0, false, 1},
        {"a negative depth budget", 20, 5, -3, false, 1},
        {"a negative leaf size splits every node", 3, -1, 3, true, 8},
        {"the fence of the window's default setting", 500, 5, 20, true, 544},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        CFenceObjects fence(c.panels);
        const int leavesBefore = numLeafs;
        const int refsBefore = numObjInLeafs;
        const std::unique_ptr<CBSPNode> root(
            twoNumberBuild(new CObjectList(fence.objects), fence.box, c.maxNumObjInLeaf, c.maxTreeDepth));
        ASSERT_NE(root, nullptr);

        CTreeCount count;
        countLeaves(root.get(), count);
        EXPECT_EQ(numLeafs - leavesBefore, count.leaves);
        EXPECT_EQ(numObjInLeafs - refsBefore, count.objectRefs);
        if (c.leaves > 0) {
            EXPECT_EQ(count.leaves, c.leaves);
        }
        const auto* inner = dynamic_cast<const CBSPInternalNode*>(root.get());
        EXPECT_EQ(inner != nullptr, c.split);
        if (!c.split) {
            EXPECT_EQ(count.objectRefs, c.panels + 1);
        }
        if (inner != nullptr) {
            // The longest axis is x (the floor is 20 wide) until the fence is longer than that.
            const bool alongX = 2 * c.panels - 1 <= 20;
            EXPECT_EQ(inner->plane.nx, alongX ? 1.0f : 0.0f);
            EXPECT_EQ(inner->plane.nz, alongX ? 0.0f : 1.0f);
            EXPECT_EQ(inner->plane.d, alongX ? 0.0f : (fence.box.zmin + fence.box.zmax) * 0.5f);
        }

        CTreeBuild build;
        build.maxNumObjInLeaf = c.maxNumObjInLeaf;
        build.maxTreeDepth = c.maxTreeDepth;
        CTreeTotals totals;
        const std::unique_ptr<CBSPNode> settings(
            buildBSPTree(new CObjectList(fence.objects), fence.box, build, totals));
        EXPECT_TRUE(sameTree(root.get(), settings.get()));
        EXPECT_EQ(totals.leaves, count.leaves);
    }
}

}  // namespace
