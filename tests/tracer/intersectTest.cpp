/*
 * Checks how the tracer narrows a ray to the scene box before walking the tree. Each case traces
 * one ray at a scripted stub and compares the interval left on the ray, the leaf and object counts
 * and the surviving hit.
 */
#include "tracer/rayTracer.h"

#include <gtest/gtest.h>

#include "display/frameStatistics.h"
#include "support/stubObject.h"

namespace {

// One stub object filling the unit cube, in a tree that is a single leaf.
TEST(RayTracerIntersectTest, ClipsToTheSceneBoxAndWidensByTenMicrons)
{
    // Expected ends are where the ray crosses the box, moved out by 1e-5 each: from x = -1 along
    // +x the box spans 1 to 2, giving 1 - 1e-5 and 2 + 1e-5. A gap between the crossings under
    // 2e-5 therefore closes. Missing an edge by 1e-5 still walks the tree, while missing it by
    // 3e-5 does not.
    const struct {
        const char* name;
        float ox, oy, oz, dx, dy, dz;
        float rayTmin;
        float stubT;
        bool traversed, hit;
        float tmin, tmax;  // the ray's interval afterwards
    } cases[] = {
        {"misses the box by far", -2.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 2.5f, false, false, 2.0f - 1e-5f,
         0.0f + 1e-5f},
        {"misses an edge by 3e-5", -1.00003f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, false, false,
         1.00003f - 1e-5f, 1.0f + 1e-5f},
        {"misses an edge by 1e-5: short interval", -1.00001f, 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, true, true,
         1.00001f - 1e-5f, 1.0f + 1e-5f},
        {"parallel outside: [0, 0] widened, early hit", 0.5f, 2.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 5e-6f, true, true,
         -1e-5f, 1e-5f},
        {"parallel outside: [0, 0] widened, later hit dropped", 0.5f, 2.0f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f, true,
         false, -1e-5f, 1e-5f},
        {"entering the box", -1.0f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 1.5f, true, true, 1.0f - 1e-5f, 2.0f + 1e-5f},
        {"starting inside: hit on the exit face", 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f, true, true,
         0.0f - 1e-5f, 0.5f + 1e-5f},
        {"own tmin past the exit: a one-point interval is empty", 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f,
         0.5f + 1e-5f + 1e-5f, 0.5f, false, false, 0.5f + 1e-5f, 0.5f + 1e-5f},
        {"starting inside with its own tmin", 0.5f, 0.5f, 0.5f, 1.0f, 0.0f, 0.0f, 0.25f, 0.5f + 2e-5f, true, false,
         0.25f - 1e-5f, 0.5f + 1e-5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        CStubObject& object = scene.add(makeBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), c.stubT);
        // A depth limit of 0 keeps the root a leaf, so walking the tree means one leaf visited and
        // one stub call.
        const CBuiltTracer built = buildTracer(scene.head(), 5, 0);

        CRay ray(CVec3df(c.ox, c.oy, c.oz), CVec3df(c.dx, c.dy, c.dz));
        ray.tmin = c.rayTmin;
        CHitList hits;
        // A stale hit put in beforehand: intersect has to clear it even when the ray never reaches
        // the tree.
        hits.add(0.5f, &object);
        const CFrameStatistics before = frameStatistics();
        built.tracer->intersect(ray, hits);

        EXPECT_EQ(ray.tmin, c.tmin);
        EXPECT_EQ(ray.tmax, c.tmax);
        EXPECT_EQ(frameStatistics().leafsVisited - before.leafsVisited, c.traversed ? 1 : 0);
        EXPECT_EQ(object.calls, c.traversed ? 1 : 0);
        if (c.traversed) {
            // The stub saw the ray already clipped, so objects are tested against the widened
            // interval.
            EXPECT_EQ(object.rays[0].tmin, c.tmin);
            EXPECT_EQ(object.rays[0].tmax, c.tmax);
        }
        ASSERT_EQ(hits.count, c.hit ? 1 : 0);
        if (c.hit) {
            EXPECT_EQ(hits.hits[0].object, &object);
            EXPECT_EQ(hits.hits[0].t, c.stubT);
        }
    }
}

}  // namespace
