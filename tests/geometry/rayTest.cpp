#include "geometry/ray.h"

#include <cctype>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "geometry/boundingBox.h"
#include "maths/matrix4.h"
#include "support/xyz.h"

namespace {

TEST(RayTest, NewRaysStartWithTheFullIntervalAndTheirDepth)
{
    const CVec3df origin(1.0f, 2.0f, 3.0f);
    const CVec3df direction(0.0f, 0.0f, -2.0f);
    const CRay plain(origin, direction);
    const CRay reflected(origin, direction, 2);

    for (const CRay* ray : {&plain, &reflected}) {
        EXPECT_EQ(xyz(ray->origin), (Xyz{1.0f, 2.0f, 3.0f}));
        EXPECT_EQ(xyz(ray->direction), (Xyz{0.0f, 0.0f, -2.0f}));
        EXPECT_EQ(ray->tmin, 0.0f);
        EXPECT_EQ(double(ray->tmax), 1.0e9);  // finite, not infinity
    }
    EXPECT_EQ(plain.depth, 0);
    EXPECT_EQ(reflected.depth, 2);
}

TEST(RayTest, PointAtWalksAlongTheUnnormalisedDirection)
{
    const CRay ray(CVec3df(1.0f, 2.0f, 3.0f), CVec3df(0.5f, -1.0f, 2.0f));
    const struct {
        float t;
        Xyz expected;
    } cases[] = {
        {0.0f, {1.0f, 2.0f, 3.0f}},
        {1.0f, {1.5f, 1.0f, 5.0f}},
        {2.0f, {2.0f, 0.0f, 7.0f}},
        {-2.0f, {0.0f, 4.0f, -1.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(xyz(ray.pointAt(c.t)), c.expected);
    }
}

TEST(RayTest, TransformedStartsAfreshAndKeepsTheMatrixScale)
{
    CRay ray(CVec3df(1.0f, 2.0f, 3.0f), CVec3df(1.0f, 1.0f, 0.0f), 2);
    ray.tmin = 3.0f;
    ray.tmax = 4.0f;
    const CMatrix4 m = product(translation(CVec3df(10.0f, 0.0f, 0.0f)), scaling(2.0f, 3.0f, 4.0f));

    const CRay moved = ray.transformed(m);

    EXPECT_EQ(xyz(moved.origin), (Xyz{12.0f, 6.0f, 12.0f}));
    EXPECT_EQ(xyz(moved.direction), (Xyz{2.0f, 3.0f, 0.0f}));  // no translation, not normalised
    EXPECT_EQ(moved.depth, 0);
    EXPECT_EQ(moved.tmin, 0.0f);
    EXPECT_EQ(moved.tmax, 1.0e9f);
    // The source ray is untouched.
    EXPECT_EQ(xyz(ray.origin), (Xyz{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(ray.depth, 2);
    EXPECT_EQ(ray.tmin, 3.0f);
    EXPECT_EQ(ray.tmax, 4.0f);
}

TEST(RayTest, TransformedAppliesTheHomogeneousDivideToTheOrigin)
{
    CMatrix4 m;
    m.m[15] = 2.0f;
    const CRay moved = CRay(CVec3df(2.0f, 4.0f, 6.0f), CVec3df(1.0f, 0.0f, 0.0f)).transformed(m);
    EXPECT_EQ(xyz(moved.origin), (Xyz{1.0f, 2.0f, 3.0f}));
    EXPECT_EQ(xyz(moved.direction), (Xyz{1.0f, 0.0f, 0.0f}));
}

// Clipping against the half-space n.p <= d. All planes are z <= 1 unless a case
// says otherwise; the interval starts as given.
struct ClipPlaneCase {
    const char* name;
    Xyz origin, direction;
    Xyz normal;
    float d;
    float tmin, tmax;                  // before
    float expectedTmin, expectedTmax;  // after
};

const float kFar = 1.0e9f;

const ClipPlaneCase clipPlaneCases[] = {
    {"parallel inside", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 1, 3, 4, 3, 4},
    {"parallel outside collapses", {0, 0, 2}, {1, 0, 0}, {0, 0, 1}, 1, 3, 4, 0, 0},
    {"parallel on the plane keeps", {0, 0, 1}, {1, 0, 0}, {0, 0, 1}, 1, 3, 4, 3, 4},
    {"leaving lowers tmax", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, 1, 0, kFar, 0, 0.5f},
    {"leaving beyond tmax keeps", {0, 0, 0}, {0, 0, 2}, {0, 0, 1}, 1, 0, 0.25f, 0, 0.25f},
    {"entering raises tmin", {0, 0, 3}, {0, 0, -1}, {0, 0, 1}, 1, 0, kFar, 2, kFar},
    {"entering before tmin keeps", {0, 0, 3}, {0, 0, -1}, {0, 0, 1}, 1, 2.5f, kFar, 2.5f, kFar},
    {"tilted normal", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, 4, 0, kFar, 0, 2},
    // |denom| just below 1e-6 is parallel; just above it is not.
    {"denom 0.9e-6 parallel inside", {0, 0, 0}, {0, 0, 0.9e-6f}, {0, 0, 1}, 1, 0, kFar, 0, kFar},
    {"denom 1.1e-6 leaves", {0, 0, 0}, {0, 0, 1.1e-6f}, {0, 0, 1}, 1, 0, kFar, 0, 1.0f / 1.1e-6f},
    {"denom -0.9e-6 parallel outside", {0, 0, 2}, {0, 0, -0.9e-6f}, {0, 0, 1}, 1, 0, kFar, 0, 0},
    {"denom -1.1e-6 enters", {0, 0, 2}, {0, 0, -1.1e-6f}, {0, 0, 1}, 1, 0, kFar, -1.0f / -1.1e-6f, kFar},
    // A zero normal is parallel to everything.
    {"zero normal, d < 0", {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, -1, 3, 4, 0, 0},
    {"zero normal, d >= 0", {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, 0, 3, 4, 3, 4},
};

class ClipToPlaneTest : public ::testing::TestWithParam<ClipPlaneCase> {};

TEST_P(ClipToPlaneTest, NarrowsTheInterval)
{
    const ClipPlaneCase& c = GetParam();
    CRay ray(vec(c.origin), vec(c.direction));
    ray.tmin = c.tmin;
    ray.tmax = c.tmax;
    ray.clipToPlane(c.normal[0], c.normal[1], c.normal[2], c.d);
    EXPECT_EQ(ray.tmin, c.expectedTmin);
    EXPECT_EQ(ray.tmax, c.expectedTmax);
    EXPECT_EQ(xyz(ray.origin), c.origin);
    EXPECT_EQ(xyz(ray.direction), c.direction);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipToPlaneTest, ::testing::ValuesIn(clipPlaneCases),
                         [](const ::testing::TestParamInfo<ClipPlaneCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

// An equal t must leave the bound alone. Equal values can only be told apart by
// the sign of zero, so these start on the plane where t comes out as a signed zero.
TEST(ClipToPlaneTest, EqualTLeavesTheBound)
{
    // Entering from the plane itself: t = +0 / -1 = -0, which is not above tmin = +0.
    CRay entering(CVec3df(0.0f, 0.0f, 1.0f), CVec3df(0.0f, 0.0f, -1.0f));
    entering.clipToPlane(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(entering.tmin, 0.0f);
    EXPECT_FALSE(std::signbit(entering.tmin));

    // Leaving from the plane itself: t = +0, which is not below tmax = -0.
    CRay leaving(CVec3df(0.0f, 0.0f, 1.0f), CVec3df(0.0f, 0.0f, 1.0f));
    leaving.tmax = -0.0f;
    leaving.clipToPlane(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_TRUE(std::signbit(leaving.tmax));
}

struct ClipBoxCase {
    const char* name;
    Xyz boxMin, boxMax;
    Xyz origin, direction;
    float expectedTmin, expectedTmax;
};

TEST(ClipToBoxTest, ClipsToTheClosedBox)
{
    const Xyz o = {0, 0, 0};
    const Xyz i = {1, 1, 1};
    const ClipBoxCase cases[] = {
        // x and y faces are parallel with the origin inside and leave the interval alone.
        {"through along z", o, i, {0.5f, 0.5f, -5}, {0, 0, 1}, 5, 6},
        {"through along 2z", o, i, {0.5f, 0.5f, -5}, {0, 0, 2}, 2.5f, 3},
        // Running in the xmax face itself (num = 0) counts as inside.
        {"along the xmax face", o, i, {1, 0.5f, -5}, {0, 0, 1}, 5, 6},
        // The xmax face collapses the interval to [0, 0]; zmin then raises tmin to 5
        // and zmax leaves tmax at 0, so it stays empty.
        {"parallel outside in x", o, i, {2, 0.5f, -5}, {0, 0, 1}, 5, 0},
        {"starts inside", o, i, {0.5f, 0.5f, 0.5f}, {0.5f, 0.25f, 1}, 0, 0.5f},
        {"box behind the origin", o, i, {0.5f, 0.5f, 5}, {0, 0, 1}, 0, -4},
        {"misses beside the box", o, i, {-1, 0.5f, 0.5f}, {1, 0, 1}, 1, 0.5f},
        // Away from the origin each face must use its own bound with the right sign.
        {"off-origin box along x", {1, -1, 2}, {2, 1, 4}, {0, 0, 3}, {1, 0, 0}, 1, 2},
        {"off-origin box along y", {1, -1, 2}, {2, 1, 4}, {1.5f, -3, 3}, {0, 1, 0}, 2, 4},
        {"off-origin box along z", {1, -1, 2}, {2, 1, 4}, {1.5f, 0, 0}, {0, 0, 1}, 2, 4},
        {"off-origin box backwards", {1, -1, 2}, {2, 1, 4}, {1.5f, 0, 10}, {0, 0, -2}, 3, 4},
    };
    for (const ClipBoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        CBoundingBox box;
        box.setFromPoints(vec(c.boxMin), vec(c.boxMax));
        CRay ray(vec(c.origin), vec(c.direction));
        ray.clipToBox(box);
        EXPECT_EQ(ray.tmin, c.expectedTmin);
        EXPECT_EQ(ray.tmax, c.expectedTmax);
    }
}

}  // namespace
