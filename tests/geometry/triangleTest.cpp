/*
 * Tests the triangle at two levels. The fixture drives a CTriangle through its intersection, hit
 * information, bounding box and plane classification, using a right triangle simple enough for
 * exact expected values. The free functions triangleNormal and triangleHit are then called
 * directly, the first with degenerate and extreme corners, the second with random input checked
 * against a double-precision calculation.
 */
#include "geometry/triangle.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "support/xyz.h"

namespace {

// The triangle (0,0,0) (2,0,0) (0,2,0) in the plane z = 0, wound so that its
// face normal is +z.
class TriangleTest : public ::testing::Test {
protected:
    // Three floats per corner, picked by the indices 0, 1 and 2 below. Members are initialised in
    // declaration order, so the vertices and the material must stay above the triangle that is
    // built from them.
    std::vector<float> vertices{0, 0, 0, 2, 0, 0, 0, 2, 0};
    CMaterial material;
    CTriangle triangle{vertices.data(), 0, 1, 2, material};
};

TEST_F(TriangleTest, IntersectFindsHitsInsideAndOnTheEdgesOnly)
{
    // Edges and corners count as hits, but t must be greater than zero, so a ray starting on the
    // triangle misses. t is measured in lengths of the direction: from z = -4 with direction (0,
    // 0, 2) the plane is reached at t = 2. The oblique ray arrives at (0.5, 0.5, 0) when t = 1.
    const struct {
        const char* name;
        Xyz origin, direction;
        bool hit;
        float t;
    } cases[] = {
        {"inside, front face", {0.5f, 0.5f, 4}, {0, 0, -1}, true, 4},
        {"inside, back face", {0.5f, 0.5f, -4}, {0, 0, 2}, true, 2},
        {"oblique", {-1, 0.5f, 1}, {1.5f, 0, -1}, true, 1},
        {"on the edge along x", {1, 0, 3}, {0, 0, -1}, true, 3},
        {"on the edge along y", {0, 1, 3}, {0, 0, -1}, true, 3},
        {"on the long edge", {1, 1, 3}, {0, 0, -1}, true, 3},
        {"at a corner", {2, 0, 3}, {0, 0, -1}, true, 3},
        {"just outside the x edge", {1, -1e-6f, 3}, {0, 0, -1}, false, 0},
        {"beyond the long edge", {1.25f, 1, 3}, {0, 0, -1}, false, 0},
        {"behind the origin", {0.5f, 0.5f, 4}, {0, 0, 1}, false, 0},
        {"starting on the triangle", {0.5f, 0.5f, 0}, {0, 0, 1}, false, 0},
        {"parallel in its plane", {-1, 0.5f, 0}, {1, 0, 0}, false, 0},
        {"parallel above it", {-1, 0.5f, 1}, {1, 0, 0}, false, 0},
        {"no direction", {0.5f, 0.5f, 1}, {0, 0, 0}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CRay ray(vec(c.origin), vec(c.direction));
        CHitList hits;
        hits.add(99.0f, nullptr);  // a stale hit that a miss must empty
        EXPECT_EQ(triangle.intersect(ray, hits), c.hit);
        if (c.hit) {
            ASSERT_EQ(hits.count, 1);
            EXPECT_EQ(hits.hits[0].t, c.t);
            EXPECT_EQ(hits.hits[0].object, &triangle);
        } else {
            EXPECT_EQ(hits.count, 0);
        }
    }
}

TEST_F(TriangleTest, IntersectIgnoresTheRayInterval)
{
    // The plane is reached at t = 2, outside the interval [3, 4] set below, and the hit must still
    // be reported. Narrowing by tmin and tmax is therefore left to the caller.
    CRay ray(CVec3df(0.5f, 0.5f, 2.0f), CVec3df(0.0f, 0.0f, -1.0f));
    ray.tmin = 3.0f;
    ray.tmax = 4.0f;
    CHitList hits;
    ASSERT_TRUE(triangle.intersect(ray, hits));
    EXPECT_EQ(hits.hits[0].t, 2.0f);
}

TEST_F(TriangleTest, HitInfoGivesThePointAndTheFaceNormalOfTheWinding)
{
    const CRay ray(CVec3df(0.5f, 0.25f, -3.0f), CVec3df(0.0f, 0.0f, 1.0f));
    CVec3df point, normal;
    triangle.getHitInfo(ray, 3.0f, point, normal);
    EXPECT_EQ(xyz(point), (Xyz{0.5f, 0.25f, 0}));
    EXPECT_EQ(xyz(normal), (Xyz{0, 0, 1}));  // not turned towards the ray

    // Exchanging the last two indices reverses the winding, so the edge cross product changes from
    // (0, 0, 4) to (0, 0, -4).
    CTriangle reversed(vertices.data(), 0, 2, 1, material);
    reversed.getHitInfo(ray, 3.0f, point, normal);
    EXPECT_EQ(xyz(normal), (Xyz{0, 0, -1}));
}

TEST_F(TriangleTest, TheBoxHoldsTheCornersExactlyAndTheMaterialIsKept)
{
    const std::vector<float> placed{1.5f, -2, 0.25f, -1, 3, 0.125f, 0.5f, 0, 7};
    CMaterial shiny;
    shiny.shininess = 9.0f;
    // The indices are a rotation of 0, 1, 2, and the lowest and highest values of an axis come
    // from different corners, so no single corner supplies the whole box.
    const CTriangle t(placed.data(), 2, 0, 1, shiny);
    EXPECT_EQ(t.box.xmin, -1.0f);
    EXPECT_EQ(t.box.xmax, 1.5f);
    EXPECT_EQ(t.box.ymin, -2.0f);
    EXPECT_EQ(t.box.ymax, 3.0f);
    EXPECT_EQ(t.box.zmin, 0.125f);
    EXPECT_EQ(t.box.zmax, 7.0f);
    EXPECT_EQ(t.material.shininess, 9.0f);
    // A flat box still classifies by its corners' tolerance: it lies on the plane z = 0 of the first triangle.
    CPlane plane;  // z = 0
    EXPECT_EQ(triangle.classify(plane), 0);
    // The box has no thickness in z, so every corner is now 1e-5 below the plane, which is enough
    // to put the triangle wholly on the negative side.
    plane.d = 1e-5f;
    EXPECT_EQ(triangle.classify(plane), -1);
}

TEST(TriangleNormalTest, DegenerateAndNonFiniteTrianglesHaveNoNormal)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The small triangle has a cross product of about 1e-36, which a float still holds although
    // its square would underflow. With sides of 1e-23 the product 1e-46 rounds to zero, and with
    // 3e30 the product 9e60 overflows to infinity, so neither gives a normal.
    const struct {
        const char* name;
        Xyz a, b, c;
        bool has;
    } cases[] = {
        {"a plain triangle", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, true},
        {"a small one", {0, 0, 0}, {1e-18f, 0, 0}, {0, 1e-18f, 0}, true},
        {"one whose cross underflows", {0, 0, 0}, {1e-23f, 0, 0}, {0, 1e-23f, 0}, false},
        {"two corners the same", {0, 0, 0}, {1, 1, 1}, {1, 1, 1}, false},
        {"in a line", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, false},
        {"a point", {3, 3, 3}, {3, 3, 3}, {3, 3, 3}, false},
        {"an infinite corner", {0, 0, 0}, {inf, 0, 0}, {0, 1, 0}, false},
        {"a NaN corner", {0, 0, 0}, {1, 0, 0}, {0, nan, 0}, false},
        {"a cross past the float range", {0, 0, 0}, {3e30f, 0, 0}, {0, 3e30f, 0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sevens are a marker: when no normal exists the function must return false and leave
        // the output as it was.
        float normal[3] = {7, 7, 7};
        const bool has = triangleNormal(c.a.data(), c.b.data(), c.c.data(), normal);
        EXPECT_EQ(has, c.has);
        if (!c.has) {
            EXPECT_EQ((Xyz{normal[0], normal[1], normal[2]}), (Xyz{7, 7, 7}));
        }
    }
}

// The test against the same ray and triangle written out in double precision:
// where the double result is clearly inside or outside, the float test agrees,
// and its t is within a few floats of the double one.
TEST(TriangleHitTest, AgreesWithDoublePrecisionAwayFromTheEdges)
{
    std::mt19937 random(12345u);
    std::uniform_real_distribution<float> coordinate(-5.0f, 5.0f);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Three corners, the ray origin and a point the ray aims at. The direction is formed once
        // in float and given to both calculations, so its rounding cannot cause a difference
        // between them.
        float p[5][3];
        for (auto& point : p)
            for (float& x : point)
                x = coordinate(random);
        const float* a = p[0];
        const float* b = p[1];
        const float* c = p[2];
        const float* o = p[3];
        const float d[3] = {p[4][0] - o[0], p[4][1] - o[1], p[4][2] - o[2]};
        double e1[3], e2[3], s[3];
        for (int k = 0; k < 3; ++k) {
            // Converting the first operand makes the whole subtraction double, so the reference
            // edges carry no float rounding.
            e1[k] = double(b[k]) - a[k];
            e2[k] = double(c[k]) - a[k];
            s[k] = double(o[k]) - a[k];
        }
        // This is the Möller-Trumbore method: pv is d x e2 and q is s x e1. Dividing by det gives
        // the barycentric coordinates u and v, and the ray parameter t.
        const double pv[3] = {d[1] * e2[2] - d[2] * e2[1], d[2] * e2[0] - d[0] * e2[2], d[0] * e2[1] - d[1] * e2[0]};
        const double det = e1[0] * pv[0] + e1[1] * pv[1] + e1[2] * pv[2];
        // A small determinant means a ray almost parallel to the plane or a very thin triangle,
        // where the division would magnify rounding.
        if (std::fabs(det) < 1e-3)
            continue;
        const double q[3] = {s[1] * e1[2] - s[2] * e1[1], s[2] * e1[0] - s[0] * e1[2], s[0] * e1[1] - s[1] * e1[0]};
        const double u = (s[0] * pv[0] + s[1] * pv[1] + s[2] * pv[2]) / det;
        const double v = (d[0] * q[0] + d[1] * q[1] + d[2] * q[2]) / det;
        const double t = (e2[0] * q[0] + e2[1] * q[1] + e2[2] * q[2]) / det;
        const double margin = 1e-4;
        // The two conditions leave a band around each limit. With u = 0.00005 neither holds and
        // the case is skipped, since float rounding could tip it either way.
        const bool inside = u > margin && v > margin && u + v < 1 - margin && t > margin;
        const bool outside = u < -margin || v < -margin || u + v > 1 + margin || t < -margin;
        if (!inside && !outside)
            continue;
        float found = 0.0f;
        const bool hit = triangleHit(a, b, c, o, d, found);
        ASSERT_EQ(hit, inside) << "case " << i;
        if (hit) {
            ++hits;
            // The tolerance is absolute up to t = 1 and relative beyond it: t = 20 allows a
            // difference of 0.002.
            EXPECT_NEAR(found, t, 1e-4 * std::max(1.0, t)) << "case " << i;
        }
    }
    // Guards against a run in which nearly every case was skipped or missed, which would leave t
    // almost unchecked.
    EXPECT_GT(hits, 1000);
}

}  // namespace
