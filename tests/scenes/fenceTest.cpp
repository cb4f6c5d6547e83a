/*
 * Checks the fence scene from its linked chain of objects up to the tree built over it. Most tests
 * build a chain, walk it through next, and compare order, boxes and materials with values worked
 * out from the panel's index. The chain belongs to the CFence or CFenceScene that built it, so
 * pointers gathered from it hold only while that owner lives. The last test captures what building
 * a whole scene prints and compares the objects in the tree's leaves with the chain.
 */
#include "scenes/fence.h"

#include <array>
#include <climits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/fenceScene.h"
#include "geometry/square.h"
#include "support/expectColour.h"
#include "support/stubObject.h"
#include "tracer/rayTracer.h"

namespace {

// A fence owned by one test.
struct CFence {
    // Owned: the destructor passes it to freeFence, so a single CFence must hold it.
    CObject* head;
    explicit CFence(int n) : head(buildFence(n)) {}
    ~CFence() { freeFence(head); }
};

// Gathers the chain's pointers so that tests can index them; the objects stay with their owner. A
// null head gives an empty vector.
std::vector<CObject*> chainOf(CObject* head)
{
    std::vector<CObject*> chain;
    for (CObject* object = head; object != nullptr; object = object->next)
        chain.push_back(object);
    return chain;
}

// World boxes match up to the rounding of the rotations, which grows with the
// length of the floor.
void expectBoxNear(const CBoundingBox& box, const std::array<float, 6>& expected)
{
    // Both arrays pair the two ends of each axis: x, then y, then z.
    const std::array<float, 6> actual = {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4) << "extent " << i;
}

// Shininess is passed as a plain number, so a changed value in a global material is noticed
// instead of being compared with itself.
void expectMaterial(const CMaterial& actual, const CMaterial& expected, float shininess)
{
    expectColour(actual.ambient, expected.ambient);
    expectColour(actual.diffuse, expected.diffuse);
    expectColour(actual.specular, expected.specular);
    EXPECT_EQ(actual.shininess, shininess);
    EXPECT_EQ(actual.reflectivity, 0.0f);
}

TEST(SceneTest, TheChainHoldsThePanelsInOrderAndThenTheFloor)
{
    for (int n : {1, 500}) {
        SCOPED_TRACE(n);
        CFence fence(n);
        const std::vector<CObject*> chain = chainOf(fence.head);
        // Asserted, because chain[k] and chain[n] below would read past the end of a shorter
        // vector.
        ASSERT_EQ(int(chain.size()), n + 1);
        for (int k = 0; k < n; ++k) {
            SCOPED_TRACE(testing::Message() << "panel " << k);
            ASSERT_NE(dynamic_cast<CSquare*>(chain[k]), nullptr);
            // Panels are one unit long in z with a gap of one unit between them: panel 0 spans -1
            // to 0, panel 1 spans -3 to -2.
            expectBoxNear(chain[k]->box, {-1e-5f, 1e-5f, 0.0f, 10.0f, -2.0f * k - 1.0f, -2.0f * k});
            expectMaterial(chain[k]->material, fenceMaterial, 50.0f);
        }
        CObject* floor = chain[n];
        ASSERT_NE(dynamic_cast<CSquare*>(floor), nullptr);
        EXPECT_EQ(floor->next, nullptr);
        // The floor ends where the last panel ends: for n = 500, panel 499 reaches -2 * 499 - 1 =
        // -999, and -(2 * 500 - 1) is -999 too.
        expectBoxNear(floor->box, {-10.0f, 10.0f, -1e-5f, 1e-5f, -(2.0f * n - 1.0f), 0.0f});
        expectMaterial(floor->material, floorMaterial, 0.0f);
    }
}

TEST(SceneTest, PanelThreeStandsAtItsPlace)
{
    CFence fence(500);
    // The vector is gone after this line, but box refers into an object that fence owns, so it
    // stays valid to the end of the test.
    const CBoundingBox& box = chainOf(fence.head)[3]->box;
    EXPECT_NEAR(box.zmin, -7.0f, 1e-5);
    EXPECT_NEAR(box.zmax, -6.0f, 1e-5);
    EXPECT_NEAR((box.xmin + box.xmax) / 2, 0.0f, 1e-5);
    EXPECT_NEAR((box.ymin + box.ymax) / 2, 5.0f, 1e-5);
    EXPECT_NEAR((box.zmin + box.zmax) / 2, -6.5f, 1e-5);
}

// Panel k's place, -2k - 0.5, is a half: a float holds it only below 2^23.
TEST(SceneTest, EveryPanelOfTheLargestFenceStandsExactlyAtItsPlace)
{
#ifdef CORVEL_SANITIZE
    GTEST_SKIP() << "4194304 panels take 1.2 GB and seconds; several times that under the sanitizers";
#else
    CFence fence(maxFenceElements);
    int k = 0;
    // Above panel 0's zmax of 0, so the first panel passes the neighbour check.
    float previousZmin = 1.0f;
    CObject* object = fence.head;
    // Stops at the object without a successor, so the body sees the panels and object is left
    // pointing at the floor for the checks below. Walking the links avoids a vector of four
    // million pointers.
    for (; object != nullptr && object->next != nullptr; object = object->next, ++k) {
        // The translation of the panel's transform is its centre.
        const double centre = -2.0 * k - 0.5;
        // The centre is worked out in double, where it is exact, so a float that had to round
        // would differ. The boxes run towards negative z, so each zmax must lie strictly below the
        // zmin before it; written as a negated less-than, the check also fails on NaN.
        if (double(static_cast<const CSquare*>(object)->transform.m[11]) != centre || !(object->box.zmax < previousZmin)) {
            ADD_FAILURE() << "panel " << k << " stands at " << static_cast<const CSquare*>(object)->transform.m[11] << ", not " << centre
                          << ", or reaches into its neighbour";
            // One report is enough: a wrong step would otherwise print a failure for millions of
            // panels.
            break;
        }
        previousZmin = object->box.zmin;
    }
    // Holds only if the loop ran to the floor without breaking off.
    EXPECT_EQ(k, maxFenceElements);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(double(static_cast<const CSquare*>(object)->transform.m[11]), -0.5 * (2.0 * maxFenceElements - 1.0));  // the floor's centre
    // One panel more would stand half a unit away from its place.
    const double beyond = -2.0 * maxFenceElements - 0.5;
    // The last panel's centre, -8388606.5, still fits a float. The next would be -8388608.5, past
    // 2^23, where floats are whole numbers, so the half is lost.
    EXPECT_NE(double(float(beyond)), beyond);
#endif
}

TEST(SceneTest, GlobalsHoldTheSceneValues)

{
    const struct {
        const char* name;
        // A reference, so each row reads the global itself.
        const CColour& colour;
        CColour expected;
    } cases[] = {
        {"lightAmbient", lightAmbient, {0.3f, 0.3f, 0.3f}},
        {"lightDiffuse", lightDiffuse, {1.0f, 1.0f, 1.0f}},
        {"lightSpecular", lightSpecular, {1.0f, 1.0f, 1.0f}},
        {"fenceDiffuse", fenceDiffuse, {0.7f, 0.6f, 0.2f}},
        {"fenceAmbient", fenceAmbient, {0.3f * 0.7f, 0.3f * 0.6f, 0.3f * 0.2f}},
        {"fenceSpecular", fenceSpecular, {0.3f, 0.3f, 0.3f}},
        {"floorDiffuse", floorDiffuse, {0.1f, 0.5f, 0.2f}},
        {"floorAmbient", floorAmbient, {0.3f * 0.1f, 0.3f * 0.5f, 0.3f * 0.2f}},
        {"floorSpecular", floorSpecular, {0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectColour(c.colour, c.expected);
    }
    EXPECT_EQ(lightPosition[0], 1000000.0f);
    EXPECT_EQ(lightPosition[1], 1000000.0f);
    EXPECT_EQ(lightPosition[2], 0.0f);
    // The colours were compared with literal numbers above, so here it is enough that the
    // materials are put together from them.
    expectMaterial(fenceMaterial, CMaterial(fenceAmbient, fenceDiffuse, fenceSpecular, 50.0f), 50.0f);
    expectMaterial(floorMaterial, CMaterial(floorAmbient, floorDiffuse, floorSpecular, 0.0f), 0.0f);
}

void expectTheSceneLight(const CLight& light)
{
    EXPECT_EQ(light.position[0], lightPosition[0]);
    EXPECT_EQ(light.position[1], lightPosition[1]);
    EXPECT_EQ(light.position[2], lightPosition[2]);
    expectColour(light.ambient, lightAmbient);
    expectColour(light.diffuse, lightDiffuse);
    expectColour(light.specular, lightSpecular);
}

TEST(SceneTest, BuildLightsMakesTheOneSceneLight)
{
    CLight* lights = buildLights();
    expectTheSceneLight(lights[0]);
    // buildLights hands over an array that the caller must release with delete[].
    delete[] lights;
}

// The window program ends with the text (its command-line tests run it).
TEST(SceneTest, FenceSizesOutsideTheRangeAreNamed)
{
    const struct {
        int n;
        const char* problem;
    } cases[] = {
        {0, "numFenceElements must be at least 1"},
        {-5, "numFenceElements must be at least 1"},
        {INT_MIN, "numFenceElements must be at least 1"},
        {4194305, "numFenceElements must be at most 4194304"},
        {INT_MAX, "numFenceElements must be at most 4194304"},
        {1, ""},  // the limits themselves pass
        {maxFenceElements, ""},
    };
    // The refused sizes lie just beyond each limit and at the ends of int; an empty text means the
    // size is accepted.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(fenceElementsProblem(c.n), c.problem);
    }
}

// An object can sit in several leaves, and the set keeps it once: 544 leaves with 3.94118 objects
// on average hold 2144 entries for 501 objects.
void collectObjects(const CBSPNode* node, std::set<CObject*>& objects)
{
    for (const CLeafAt& at : leavesOf(node))
        objects.insert(at.leaf->objects->begin(), at.leaf->objects->end());
}

TEST(SceneTest, BuildSceneReportsTheTree)
{
    const struct {
        int numFenceElements, maxNumObjInLeaf, maxTreeDepth;
        const char* output;
    } cases[] = {
        {500, 5, 20,
         "Building BSP tree with 501 objects\n"
         "Done. Tree contains 544 leaves, with an average of 3.94118 objects per leaf.\n"},
        {10, 3, 8,
         "Building BSP tree with 11 objects\n"
         "Done. Tree contains 48 leaves, with an average of 2.16667 objects per leaf.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        // Capturing must start before the scene is made, because its constructor prints the
        // report.
        testing::internal::CaptureStdout();
        const CFenceScene scene(c.numFenceElements, c.maxNumObjInLeaf, c.maxTreeDepth);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.output);
        ASSERT_EQ(scene.tracer->numLights, 1);
        // Compares pointers: the tracer uses the scene's own array of lights, not a copy.
        EXPECT_EQ(scene.tracer->lights, scene.lights);
        expectTheSceneLight(scene.tracer->lights[0]);

        // The tree is over the scene's chain, and every object of it sits in some leaf.
        EXPECT_EQ(scene.tracer->head, scene.head);
        std::set<CObject*> objects;
        collectObjects(scene.tracer->root, objects);
        EXPECT_EQ(int(objects.size()), c.numFenceElements + 1);
        const std::vector<CObject*> chain = chainOf(scene.head);
        EXPECT_EQ(objects, std::set<CObject*>(chain.begin(), chain.end()));
    }
}

}  // namespace
