/*
 * Checks ray intersection, hit details and construction of the unit square, which is centred on
 * the origin in the plane z = 0 and placed by a matrix. Table cases go through one helper that
 * intersects a ray and inspects the resulting hit list; the hit's t is then what getHitInfo needs
 * to produce a point and a normal. The identity square is covered first, then placed ones, where t
 * must still be measured along the world ray. Most results are exact in float, and tolerances
 * appear only where a rotation brings in rounding.
 */
#include "geometry/square.h"

#include <cmath>

#include <gtest/gtest.h>

#include "maths/matrix4.h"
#include "support/xyz.h"

namespace {

// One ray and its outcome. The direction need not be unit length, and t counts in multiples of it.
struct SquareCase {
    const char* name;
    Xyz origin, direction;
    bool hit;
    float t;  // when hit
};

// Runs each case on a list that already holds a stale hit, so a miss must empty it.
void checkIntersect(CSquare& square, const SquareCase* begin, const SquareCase* end)
{
    for (const SquareCase* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->name);
        const CRay ray(vec(c->origin), vec(c->direction));
        CHitList hits;
        // A null object and t = 99 match no expected hit, so a leftover entry cannot pass for a
        // fresh one.
        hits.add(99.0f, nullptr);

        const bool hit = square.intersect(ray, hits);

        EXPECT_EQ(hit, c->hit);
        if (c->hit) {
            // Asserted because entry 0 is read next. A failure leaves this helper and skips its
            // remaining cases, but the calling test carries on.
            ASSERT_EQ(hits.count, 1);
            EXPECT_EQ(hits.hits[0].t, c->t);
            EXPECT_EQ(hits.hits[0].object, &square);
        } else {
            EXPECT_EQ(hits.count, 0);
        }
    }
}

// Gives each test a fresh identity square, whose object space and world space coincide.
class SquareTest : public ::testing::Test {
protected:
    CMaterial material;
    CSquare square{CMatrix4(), material};
};

TEST_F(SquareTest, IntersectInObjectSpace)
{
    // The edges are open: x = 0.49 hits and x = 0.5 misses. In the long direction case the
    // distance 5 is covered in steps of 4, so t = 1.25; in the oblique one t = 2 brings x to -1 +
    // 2 * 0.5 = 0. A hit needs t above zero, so a ray starting on the square misses.
    const SquareCase cases[] = {
        {"front face", {0, 0, 5}, {0, 0, -1}, true, 5},
        {"back face", {0, 0, -5}, {0, 0, 1}, true, 5},
        {"long direction", {0.25f, -0.25f, 5}, {0, 0, -4}, true, 1.25f},
        {"oblique", {-1, 0, 2}, {0.5f, 0, -1}, true, 2},
        {"inside the x edge", {0.49f, 0, 5}, {0, 0, -1}, true, 5},
        {"on the x edge", {0.5f, 0, 5}, {0, 0, -1}, false, 0},
        {"on the -x edge", {-0.5f, 0, 5}, {0, 0, -1}, false, 0},
        {"on the y edge", {0, 0.5f, 5}, {0, 0, -1}, false, 0},
        {"inside the -y edge", {0, -0.49f, 5}, {0, 0, -1}, true, 5},
        {"beyond the corner", {0.6f, 0.6f, 5}, {0, 0, -1}, false, 0},
        {"square behind the origin", {0, 0, 5}, {0, 0, 1}, false, 0},
        {"starts on the square", {0.2f, 0.1f, 0}, {0, 0, 1}, false, 0},
        {"parallel in x", {0, 0, 5}, {1, 0, 0}, false, 0},
        {"parallel in the plane", {-2, 0, 0}, {1, 0, 0}, false, 0},
        // Would meet the square at t = 0.1 inside it, but dz = 1e-7 counts as parallel.
        {"dz 1e-7", {-0.1f, 0, 1e-8f}, {1, 0, -1e-7f}, false, 0},
        {"dz 2e-6", {0, 0, 2e-6f}, {0, 0, -2e-6f}, true, 1},
    };
    checkIntersect(square, std::begin(cases), std::end(cases));
}

TEST_F(SquareTest, IntersectIgnoresTheRayInterval)
{
    CRay ray(CVec3df(0.0f, 0.0f, 2.0f), CVec3df(0.0f, 0.0f, -1.0f));
    // The square is met at t = 2, beyond this limit, and is still reported; callers that care
    // about the interval must compare t themselves.
    ray.tmax = 1.0f;
    CHitList hits;
    ASSERT_TRUE(square.intersect(ray, hits));
    EXPECT_EQ(hits.hits[0].t, 2.0f);

    // Now the hit lies before tmin instead. The list is reused on purpose: a count of 1 rather
    // than 2 shows that intersect starts it afresh.
    ray.tmin = 3.0f;
    ray.tmax = 4.0f;
    EXPECT_TRUE(square.intersect(ray, hits));
    EXPECT_EQ(hits.count, 1);
}

TEST_F(SquareTest, HitInfoGivesThePointAndTheSameNormalOnBothFaces)
{
    for (float side : {5.0f, -5.0f}) {
        SCOPED_TRACE(side);
        // Dividing by 5 gives a direction of -1 or +1 in z, so the ray heads for the square from
        // either side and meets it at t = 5.
        const CRay ray(CVec3df(0.25f, 0.0f, side), CVec3df(0.0f, 0.0f, -side / 5.0f));
        CHitList hits;
        ASSERT_TRUE(square.intersect(ray, hits));
        CVec3df point, normal;
        square.getHitInfo(ray, hits.hits[0].t, point, normal);
        EXPECT_EQ(xyz(point), (Xyz{0.25f, 0, 0}));
        // The normal is not turned towards the ray: from below it points the same way as the ray
        // travels.
        EXPECT_EQ(xyz(normal), (Xyz{0, 0, 1}));
    }
}

TEST(SquarePlacedTest, ScaledAndTranslatedSquare)
{
    // Scaled by (2, 2, 1) first, then moved up by 3: the square spans |x|, |y| < 1 at z = 3.
    CSquare square(product(translation(CVec3df(0.0f, 0.0f, 3.0f)), scaling(2.0f, 2.0f, 1.0f)), CMaterial());
    // World x = 0.9 is 0.45 on the unscaled square and hits, while x = 1 is exactly its open edge.
    // From below, the height 3 at speed 2 gives t = 1.5.
    const SquareCase cases[] = {
        {"centre", {0, 0, 10}, {0, 0, -1}, true, 7},
        {"inside the scaled edge", {0.9f, 0, 10}, {0, 0, -1}, true, 7},
        {"on the scaled edge", {1, 0, 10}, {0, 0, -1}, false, 0},
        {"outside", {1.5f, 0, 10}, {0, 0, -1}, false, 0},
        {"above the square, going up", {0, 0, 10}, {0, 0, 1}, false, 0},
        {"from below", {0, 0.5f, 0}, {0, 0, 2}, true, 1.5f},
    };
    checkIntersect(square, std::begin(cases), std::end(cases));

    const CRay ray(CVec3df(0.0f, 0.0f, 10.0f), CVec3df(0.0f, 0.0f, -1.0f));
    CVec3df point, normal;
    // Uses a t known from the first case, showing that getHitInfo needs no preceding intersect
    // call on the same ray.
    square.getHitInfo(ray, 7.0f, point, normal);
    EXPECT_EQ(xyz(point), (Xyz{0, 0, 3}));
    EXPECT_EQ(xyz(normal), (Xyz{0, 0, 1}));
}

TEST(SquarePlacedTest, NormalGoesThroughTheInverseTransposeAndIsUnit)
{
    // Tilted by 45 degrees about y, then stretched along z: the square lies in the
    // plane x + z/2 = 0, whose unit normal is (2, 0, 1)/sqrt(5). Carrying +z with the
    // transform itself would give (1, 0, 2)/sqrt(5) instead.
    CSquare square(product(scaling(1.0f, 1.0f, 2.0f), rotation(1, 45.0f)), CMaterial());
    // At x = 0.1 the plane has z = -0.2, so a ray coming down from z = 5 travels 5.2.
    const CRay ray(CVec3df(0.1f, 0.0f, 5.0f), CVec3df(0.0f, 0.0f, -1.0f));
    CHitList hits;
    ASSERT_TRUE(square.intersect(ray, hits));
    EXPECT_NEAR(hits.hits[0].t, 5.2f, 1e-5);

    CVec3df point, normal;
    square.getHitInfo(ray, hits.hits[0].t, point, normal);
    EXPECT_NEAR(point[0], 0.1f, 1e-6);
    EXPECT_EQ(point[1], 0.0f);
    // Looser than the check on x because z is 5 minus t and so takes on the rounding of the larger
    // number.
    EXPECT_NEAR(point[2], -0.2f, 1e-5);
    // Scales (2, 0, 1) to unit length, since its length is the square root of 5.
    const float k = 1.0f / std::sqrt(5.0f);
    EXPECT_NEAR(normal[0], 2.0f * k, 1e-6);
    EXPECT_NEAR(normal[1], 0.0f, 1e-6);
    EXPECT_NEAR(normal[2], k, 1e-6);
}

TEST(SquarePlacedTest, ConstructorCopiesTheMaterial)
{
    CMaterial source(CColour(0.1f, 0.2f, 0.3f), CColour(0.4f, 0.5f, 0.6f), CColour(0.7f, 0.8f, 0.9f), 20.0f);
    source.reflectivity = 0.5f;
    const CSquare square(CMatrix4(), source);
    // Changed after construction; a square that referred to the source would now show 1 in diffuse
    // and 3 in shininess.
    source.diffuse = CColour(1.0f, 1.0f, 1.0f);
    source.shininess = 3.0f;

    // A different channel is sampled from each colour, enough to tell the three colours apart.
    EXPECT_EQ(square.material.ambient.g, 0.2f);
    EXPECT_EQ(square.material.diffuse.r, 0.4f);
    EXPECT_EQ(square.material.specular.b, 0.9f);
    EXPECT_EQ(square.material.shininess, 20.0f);
    EXPECT_EQ(square.material.reflectivity, 0.5f);
    // A new square is not linked to another object until something sets this pointer.
    EXPECT_EQ(square.next, nullptr);
}

TEST(SquarePlacedTest, IdentityBoxIsTheThinSlab)
{
    // The material is a temporary that dies at the end of this statement, which is fine because
    // the square keeps its own copy.
    const CSquare square{CMatrix4(), CMaterial()};
    EXPECT_EQ(square.box.xmin, -0.5f);
    EXPECT_EQ(square.box.xmax, 0.5f);
    EXPECT_EQ(square.box.ymin, -0.5f);
    EXPECT_EQ(square.box.ymax, 0.5f);
    // The square itself has no thickness; the box adds 1e-5 on each side, so a ray crossing it
    // gets a short interval instead of a single t.
    EXPECT_EQ(square.box.zmin, -1e-5f);
    EXPECT_EQ(square.box.zmax, 1e-5f);
}

}  // namespace
