/*
 * Checks the chain of objects built from a model file and the tree traced over it. Each test reads
 * the mesh first, turns it into a linked chain with the floor last, and gathers the chain's
 * pointers in a vector. The second test then sends random rays through a tracer for each split
 * rule and compares the nearest hit with a plain search over that vector. The chain and the lights
 * are shared by both tracers and are freed after the last one is gone.
 */
#include "scenes/modelMesh.h"

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/fence.h"
#include "geometry/square.h"
#include "geometry/triangle.h"
#include "scenes/modelFile.h"
#include "support/assimpModels.h"
#include "support/quietBuild.h"
#include "tracer/rayTracer.h"

namespace {

std::vector<CObject*> chainOf(CObject* head)
{
    std::vector<CObject*> objects;
    for (; head != nullptr; head = head->next)
        objects.push_back(head);
    return objects;
}

TEST(ModelChainTest, EveryTriangleThenTheFloor)
{
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(assimpModels + "/PLY/Wuson.ply", mesh, problem)) << problem;
    CObject* head = buildModelChain(mesh);
    const std::vector<CObject*> objects = chainOf(head);
    // Asserted before indexing: one object for each triangle and one more for the floor.
    ASSERT_EQ(objects.size(), mesh.triangleCount() + 1);
    for (std::size_t k = 0; k < mesh.triangleCount(); ++k) {
        const auto* triangle = dynamic_cast<const CTriangle*>(objects[k]);
        ASSERT_NE(triangle, nullptr);
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(triangle->corners[c], mesh.triangles[3 * k + std::size_t(c)]);
        // sceneBox pairs the ends of each axis, so entry 0 is the lowest x and entry 3 the highest
        // y.
        ASSERT_GE(triangle->box.xmin, mesh.sceneBox[0]);
        ASSERT_LE(triangle->box.ymax, mesh.sceneBox[3]);
    }
    const auto* floor = dynamic_cast<const CSquare*>(objects.back());
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->box.xmin, -1.5f * modelSide);
    EXPECT_EQ(floor->box.xmax, 1.5f * modelSide);
    EXPECT_EQ(floor->material.diffuse.g, floorMaterial.diffuse.g);
    freeFence(head);
}

// The tree over a model finds, for every ray, the nearest hit of all its
// objects tested one by one, under both rules: flat boxes, shared edges and
// triangles lying in the planes included.
TEST(ModelChainTest, TheTreeFindsTheNearestHitOfAllObjects)
{
    CModelMesh mesh;
    std::string problem;
    ASSERT_TRUE(readModelFile(assimpModels + "/PLY/Wuson.ply", mesh, problem)) << problem;
    CObject* head = buildModelChain(mesh);
    const std::vector<CObject*> objects = chainOf(head);
    CLight* lights = buildLights();
    for (const CSplitRule::CKind kind : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
        CSplitRule rule;
        rule.kind = kind;
        SCOPED_TRACE(kind == CSplitRule::CKind::sah ? "sah" : "midpoint");
        const auto tracer = quietly([&] { return std::make_unique<CRayTracer>(head, 1, lights, 4, 24, rule); });
        // Seeded anew for each rule, so both trees are tested with the same rays.
        std::mt19937 random(7u);
        std::uniform_real_distribution<float> around(-15.0f, 15.0f);
        int hits = 0;
        for (int i = 0; i < 3000; ++i) {
            // Rays start on the plane z = 25 and aim at points with x and z within 4.5 of the
            // middle and y from 0 to 15.
            const CVec3df origin(around(random), 5.0f + around(random), 25.0f);
            const CVec3df target(0.3f * around(random), 0.5f * (around(random) + 15.0f), 0.3f * around(random));
            CRay ray(origin, target - origin);
            CHitList found;
            tracer->intersect(ray, found);
            float nearest = 0.0f;
            CObject* nearestObject = nullptr;
            for (CObject* object : objects) {
                CHitList one;
                // Each object gets a fresh ray and hit list, so no earlier hit can influence the
                // next test.
                if (object->intersect(CRay(origin, target - origin), one) &&
                    (nearestObject == nullptr || one.hits[0].t < nearest)) {
                    nearest = one.hits[0].t;
                    nearestObject = object;
                }
            }
            ASSERT_EQ(found.count > 0, nearestObject != nullptr) << "ray " << i;
            if (nearestObject != nullptr) {
                ++hits;
                // The distances must be equal to the bit. The objects are not compared, since two
                // triangles sharing an edge can be hit at the same distance.
                ASSERT_EQ(found.hits[0].t, nearest) << "ray " << i;
            }
        }
        // Guards against a test that passes because nearly all rays miss: over a third of the 3000
        // must hit.
        EXPECT_GT(hits, 1000);
    }
    delete[] lights;
    freeFence(head);
}

}  // namespace
