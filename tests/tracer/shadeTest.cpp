/*
 * Checks the colour, the secondary rays and the ray counts that come from shading one ray. A
 * single stub fills the whole scene box and answers from a script in the order shading asks: the
 * camera ray, a shadow ray for each light, then the reflected ray, which repeats the pattern one
 * level deeper. Expected colours are summed here by the same steps as shading, and counts are
 * taken as differences of the running frame statistics around the call.
 */
#include "tracer/rayTracer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "display/frameStatistics.h"
#include "support/expectColour.h"
#include "support/stubObject.h"

namespace {

// Short for a miss in the scripts below.
const float M = stubMiss;
// What a ray that hits nothing is expected to return, whether it comes from the camera or a
// mirror.
const CColour background(0.9f, 0.9f, 0.9f);

// Every ray of these tests starts inside this box, so each one reaches the stub.
const CBoundingBox bigBox = makeBox(-100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f);

// Each colour differs between its channels, so mixing up channels would change the result. Tests
// that need a mirror set the reflectivity on the stub's own copy.
const CMaterial surface(CColour(0.2f, 0.3f, 0.4f), CColour(0.5f, 0.6f, 0.7f), CColour(0.25f, 0.5f, 0.75f), 8.0f);

// Lights differ in position only; their three colours are the same throughout.
CLight light(float x, float y, float z)
{
    return CLight(CVec3df(x, y, z), CColour(0.5f, 0.25f, 1.0f), CColour(1.0f, 0.5f, 0.25f),
                  CColour(0.75f, 1.0f, 0.5f));
}

// One light's share of the Phong sum, added to colour in the order shading adds it.
void addLight(CColour& colour, const CMaterial& m, const CLight& l, const CVec3df& P, const CVec3df& N,
              const CVec3df& d, bool lit)
{
    // Ambient comes before the shadow check because a shadowed light still contributes it.
    colour += m.ambient * l.ambient;
    if (!lit)
        return;
    // For a light at (0, 3, 4) and P at the origin, L is (0, 0.6, 0.8), so with N = +z the diffuse
    // factor is 0.8.
    const CVec3df L = (l.position - P).normalise();
    const float kd = std::max(0.0f, L.dot(N));
    // d points towards the surface, so L - d lies halfway between the directions to the light and
    // to the viewer. With d = (0, 0, -1) and the L above it is (0, 0.6, 1.8), whose normalised z
    // is about 0.949.
    const float hn = std::max(0.0f, (L - d).normalise().dot(N));
    colour += (m.diffuse * l.diffuse) * kd;
    // pow(0, 0) is 1, so with shininess 0 the full specular colour is added even when hn was
    // clamped to 0.
    colour += (m.specular * l.specular) * std::pow(hn, m.shininess);
}

// A tracer over one stub filling bigBox, whose normal is +z.
struct CStubWorld {
    // The order of these members matters, since they are initialised as declared: object refers
    // into scene, and built is made from the scene's chain and the address of the lights.
    CStubScene scene;
    CStubObject& object;
    std::vector<CLight> lights;
    CBuiltTracer built;

    CStubWorld(std::vector<float> script, std::vector<CLight> lightList, float fallbackT = M)
        : object(scene.add(bigBox, fallbackT)), lights(std::move(lightList)),
          built(buildTracer(scene.head(), 1, 0, int(lights.size()), lights.data()))
    {
        // Set after the build, which is early enough because the tracer reaches the stub through a
        // pointer. Tests change the material and normal in the same way before shading.
        object.script = std::move(script);
        object.material = surface;
    }

    // The colour and the counts that shading the ray added.
    CColour shade(CRay& ray, long long& shadeCalls, long long& shadowRays)
    {
        // The statistics keep running from one call to the next, so only the difference belongs to
        // this ray.
        const CFrameStatistics before = frameStatistics();
        const CColour colour = built.tracer->shade(ray);
        const CFrameStatistics after = frameStatistics();
        shadeCalls = after.shadeRays - before.shadeRays;
        shadowRays = after.shadowTestRays - before.shadowTestRays;
        return colour;
    }
};

TEST(RayTracerShadeTest, AMissGivesTheBackgroundAndNothingElse)
{
    const struct {
        const char* name;
        float oz, dz;
    } cases[] = {
        {"the stub misses", 5.0f, -1.0f},
        {"the ray leaves the scene box", 200.0f, 1.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty script falls back to a miss. In the second case the ray starts at z = 200,
        // past the box's face at 100, and heads away. The light is there to show that a miss sends
        // no shadow ray.
        CStubWorld world({}, {light(0.0f, 3.0f, 4.0f)});
        CRay ray(CVec3df(0.0f, 0.0f, c.oz), CVec3df(0.0f, 0.0f, c.dz));
        long long shadeCalls, shadowRays;
        expectColour(world.shade(ray, shadeCalls, shadowRays), background);
        EXPECT_EQ(shadeCalls, 1);
        EXPECT_EQ(shadowRays, 0);
    }
}

TEST(RayTracerShadeTest, OneLightAddsAmbientAlwaysAndDiffuseAndSpecularWhenUnshadowed)
{
    // The normal stays +z whichever side the ray comes from. From z = -5 along +z, L - d is (0,
    // 0.6, -0.2), so H.N is negative. With the light at (0, 3, -4) and the ray from above, L - d
    // is (0, 0.6, 0.2): L.N is negative but H.N is positive, leaving specular without diffuse.
    const struct {
        const char* name;
        float oz, dz;  // the ray from (0, 0, oz) along (0, 0, dz) meets the stub at t = 5, in (0, 0, 0)
        float lx, ly, lz;
        float shadowT;
        float shininess;
    } cases[] = {
        {"lit", 5.0f, -1.0f, 0.0f, 3.0f, 4.0f, M, 8.0f},
        {"in shadow: ambient only", 5.0f, -1.0f, 0.0f, 3.0f, 4.0f, 2.0f, 8.0f},
        {"light behind the surface: specular without diffuse", 5.0f, -1.0f, 0.0f, 3.0f, -4.0f, M, 8.0f},
        {"H.N negative: no specular", -5.0f, 1.0f, 0.0f, 3.0f, 4.0f, M, 3.0f},
        {"shininess 0, H.N positive", 5.0f, -1.0f, 0.0f, 3.0f, 4.0f, M, 0.0f},
        {"shininess 0, H.N clamped to 0", -5.0f, 1.0f, 0.0f, 3.0f, 4.0f, M, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CLight l = light(c.lx, c.ly, c.lz);
        // The camera ray takes the first answer and the shadow ray the second. The light is 5 away
        // from the hit point, so a shadow answer of 2 lies in front of it.
        CStubWorld world({5.0f, c.shadowT}, {l});
        world.object.material.shininess = c.shininess;
        CRay ray(CVec3df(0.0f, 0.0f, c.oz), CVec3df(0.0f, 0.0f, c.dz));
        long long shadeCalls, shadowRays;
        const CColour colour = world.shade(ray, shadeCalls, shadowRays);

        const CVec3df P(0.0f, 0.0f, 0.0f);
        const CVec3df N(0.0f, 0.0f, 1.0f);
        CColour expected(0.0f, 0.0f, 0.0f);
        addLight(expected, world.object.material, l, P, N, ray.direction, c.shadowT < 0.0f);
        expectColour(colour, expected);
        EXPECT_EQ(shadeCalls, 1);
        EXPECT_EQ(shadowRays, 1);
        // One call for the camera ray and one for the shadow ray: no reflected ray was sent.
        EXPECT_EQ(world.object.calls, 2);
    }
}

// Compares for exact equality, so the expected vector has to be computed with the same float
// operations as the tracer's.
void expectVec(const CVec3df& actual, const CVec3df& expected)
{
    EXPECT_EQ(actual[0], expected[0]);
    EXPECT_EQ(actual[1], expected[1]);
    EXPECT_EQ(actual[2], expected[2]);
}

TEST(RayTracerShadeTest, ShadowAndReflectedRaysStartJustOffTheSurface)
{
    const CLight l = light(0.0f, 3.0f, 4.0f);
    CStubWorld world({5.0f, M, M}, {l});
    // A tilted normal makes the offset and the mirrored direction differ from the axes. Here d.N
    // is -0.8, so the reflected direction is (0, 0.96, 0.28) up to rounding.
    world.object.normal = CVec3df(0.0f, 0.6f, 0.8f);
    world.object.material.reflectivity = 0.5f;
    CRay ray(CVec3df(0.0f, 0.0f, 5.0f), CVec3df(0.0f, 0.0f, -1.0f));
    world.built.tracer->shade(ray);

    // Stops the test here on a wrong count, since the lines below index the recorded rays.
    ASSERT_EQ(world.object.rays.size(), 3u);  // camera, shadow, reflected
    const CRay& shadow = world.object.rays[1];
    const CRay& reflected = world.object.rays[2];
    const CVec3df P(0.0f, 0.0f, 0.0f);
    const CVec3df& N = world.object.normal;
    const CVec3df& d = ray.direction;
    // The offset runs along the normal, not along the new ray, so the shadow and reflected rays
    // share one origin.
    const CVec3df O = P + N * 0.0001f;
    expectVec(shadow.origin, O);
    expectVec(shadow.direction, (l.position - P).normalise());
    // A shadow ray keeps the camera ray's depth; only a reflection goes one level deeper.
    EXPECT_EQ(shadow.depth, 0);
    expectVec(reflected.origin, O);
    expectVec(reflected.direction, d - N * (2.0f * d.dot(N)));
    EXPECT_EQ(reflected.depth, 1);
}

TEST(RayTracerShadeTest, EachLightHasItsOwnShadowRayAndAMissedReflectionAddsTheBackground)
{
    // Both lights are 5 from the hit point but in different directions, so their diffuse factors
    // differ, 0.8 and 0.6, and swapping which one is shadowed changes the colour.
    const std::vector<CLight> twoLights = {light(0.0f, 3.0f, 4.0f), light(4.0f, 0.0f, 3.0f)};
    const struct {
        const char* name;
        int numLights;
        std::vector<float> script;  // the camera ray, then a shadow ray per light
        float reflectivity;
    } cases[] = {
        {"no lights: black", 0, {5.0f}, 0.0f},
        {"no lights: the reflected background only", 0, {5.0f}, 0.25f},
        {"first light shadowed", 2, {5.0f, 2.0f, M}, 0.0f},
        {"second light shadowed", 2, {5.0f, M, 2.0f}, 0.0f},
        {"lit, reflection misses", 1, {5.0f, M}, 0.25f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CLight> lights(twoLights.begin(), twoLights.begin() + c.numLights);
        CStubWorld world(c.script, lights);
        world.object.material.reflectivity = c.reflectivity;
        CRay ray(CVec3df(0.0f, 0.0f, 5.0f), CVec3df(0.0f, 0.0f, -1.0f));
        long long shadeCalls, shadowRays;
        const CColour colour = world.shade(ray, shadeCalls, shadowRays);

        const CVec3df P(0.0f, 0.0f, 0.0f);
        const CVec3df N(0.0f, 0.0f, 1.0f);
        CColour expected(0.0f, 0.0f, 0.0f);
        for (int i = 0; i < c.numLights; ++i)
            addLight(expected, surface, lights[i], P, N, ray.direction, c.script[1 + i] < 0.0f);
        // Added last, after the lights, as shading does. A reflectivity of 0.25 adds about 0.225
        // to each channel.
        if (c.reflectivity > 0.0f)
            expected += c.reflectivity * background;
        expectColour(colour, expected);
        // The reflected ray is shaded by a call of its own, which counts even when it misses.
        EXPECT_EQ(shadeCalls, c.reflectivity > 0.0f ? 2 : 1);
        EXPECT_EQ(shadowRays, c.numLights);
    }
}

TEST(RayTracerShadeTest, ReflectionStopsAtDepthThree)
{
    // The stub meets every ray, shadow rays included: each level is ambient plus
    // the reflected level below it.
    const struct {
        // Starting at depth d gives 4 - d shade calls when the surface reflects, as depth 3 is
        // still shaded but sends no further ray. Zero or negative reflectivity stops after the
        // first call.
        int depth;
        float reflectivity;
        int shadeCalls;
    } cases[] = {{0, 0.5f, 4}, {1, 0.5f, 3}, {2, 0.5f, 2}, {3, 0.5f, 1}, {0, 0.0f, 1}, {0, -0.5f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "depth " << c.depth << ", reflectivity " << c.reflectivity);
        const CLight l = light(50.0f, 50.0f, 50.0f);
        // With no script, each call answers 1, so the recursion ends only through depth or
        // reflectivity.
        CStubWorld world({}, {l}, 1.0f);
        world.object.material.reflectivity = c.reflectivity;
        CRay ray(CVec3df(0.0f, 0.0f, 5.0f), CVec3df(0.0f, 0.0f, -1.0f), c.depth);
        long long shadeCalls, shadowRays;
        const CColour colour = world.shade(ray, shadeCalls, shadowRays);

        EXPECT_EQ(shadeCalls, c.shadeCalls);
        // With one light, each shaded hit sends exactly one shadow ray.
        EXPECT_EQ(shadowRays, c.shadeCalls);
        CColour expected = surface.ambient * l.ambient;
        // Works from the deepest level up. With a for the ambient product and reflectivity 0.5,
        // two calls give a + 0.5a = 1.5a and four give 1.875a, up to rounding.
        for (int level = 1; level < c.shadeCalls; ++level) {
            CColour above(0.0f, 0.0f, 0.0f);
            above += surface.ambient * l.ambient;
            above += c.reflectivity * expected;
            expected = above;
        }
        expectColour(colour, expected);
    }
}

// Each intersect call of shading is counted for its kind: the ray it was
// given, the lights' shadow rays, and the mirror's rays at every depth.
TEST(RayTracerShadeTest, CountsEachRayByItsKind)
{
    // In the last case four hits each send a shadow ray, but only the first three send a
    // reflection, hence 4 and 3. The shadow answer of 500 lies beyond the box, which that ray
    // leaves at about 125: it counts as a hit test although the hit is then dropped.
    const struct {
        const char* name;
        float oz, dz;               // the camera ray from (0, 0, oz) along (0, 0, dz)
        std::vector<float> script;  // the stub's answers in the order shading asks
        float reflectivity;
        CRayKindCounts camera, shadow, reflected;  // rays, in box, leafs, tests, hits
    } cases[] = {
        {"the camera ray leaves the scene box", 200.0f, 1.0f, {}, 0.5f, {1, 0, 0, 0, 0}, {}, {}},
        {"the camera ray misses", 5.0f, -1.0f, {M}, 0.5f, {1, 1, 1, 1, 0}, {}, {}},
        {"lit, no mirror", 5.0f, -1.0f, {5.0f, M}, 0.0f, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, {}},
        {"in shadow, no mirror", 5.0f, -1.0f, {5.0f, 2.0f}, 0.0f, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {}},
        {"a shadow hit beyond the scene box is found, then dropped", 5.0f, -1.0f, {5.0f, 500.0f}, 0.0f,
         {1, 1, 1, 1, 1},
         {1, 1, 1, 1, 1},
         {}},
        {"the mirror's ray misses", 5.0f, -1.0f, {5.0f, M, M}, 0.5f, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 0}, {1, 1, 1, 1, 0}},
        {"mirrors to the depth limit", 5.0f, -1.0f, {5.0f, M, 5.0f, M, 5.0f, M, 5.0f, M}, 0.5f, {1, 1, 1, 1, 1},
         {4, 4, 4, 4, 0},
         {3, 3, 3, 3, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubWorld world(c.script, {light(0.0f, 3.0f, 4.0f)});
        world.object.material.reflectivity = c.reflectivity;
        CRay ray(CVec3df(0.0f, 0.0f, c.oz), CVec3df(0.0f, 0.0f, c.dz));
        const CFrameStatistics before = frameStatistics();
        world.built.tracer->shade(ray);
        const CFrameStatistics after = frameStatistics();
        // The entries must stand in the order of the CRayKind values, one for each kind, because
        // the loop indexes them by kind number.
        const CRayKindCounts* expected[] = {&c.camera, &c.shadow, &c.reflected};
        for (int k = 0; k < rayKindCount; ++k) {
            SCOPED_TRACE(rayKindName(CRayKind(k)));
            const CRayKindCounts& a = after.kinds[std::size_t(k)];
            const CRayKindCounts& b = before.kinds[std::size_t(k)];
            EXPECT_EQ(a.rays - b.rays, expected[k]->rays);
            EXPECT_EQ(a.raysThroughBox - b.raysThroughBox, expected[k]->raysThroughBox);
            EXPECT_EQ(a.leafsVisited - b.leafsVisited, expected[k]->leafsVisited);
            EXPECT_EQ(a.intersectionTests - b.intersectionTests, expected[k]->intersectionTests);
            EXPECT_EQ(a.hitTests - b.hitTests, expected[k]->hitTests);
        }
    }
}

}  // namespace
