/*
 * Checks that a plane evaluates a point as n.p - d, giving a negative, zero or positive result for
 * below, on or above, and that the normal is returned as stored.
 */
#include "geometry/plane.h"

#include <gtest/gtest.h>

#include "support/xyz.h"

namespace {

TEST(PlaneTest, DefaultIsTheXyPlaneThroughTheOrigin)
{
    const CPlane plane;
    EXPECT_EQ(xyz(plane.getNormal()), (Xyz{0, 0, 1}));
    EXPECT_EQ(plane.d, 0.0f);
    EXPECT_EQ(plane.evaluate(CVec3df(1.0f, 2.0f, 3.0f)), 3.0f);
}

TEST(PlaneTest, EvaluateIsSignedAgainstTheOffset)
{
    CPlane plane;
    // Deliberately not unit length, so normalising anywhere would change the results. For (2, 1,
    // 4) the sum is 2 - 2 + 2 - 4 = -2.
    plane.nx = 1.0f;
    plane.ny = -2.0f;
    plane.nz = 0.5f;
    plane.d = 4.0f;
    const struct {
        Xyz point;
        float expected;
    } cases[] = {
        {{2, 1, 4}, -2.0f},   // below
        {{4, 0, 0}, 0.0f},    // on
        {{8, -1, 2}, 7.0f},   // above
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(plane.evaluate(CVec3df(c.point[0], c.point[1], c.point[2])), c.expected);
    }
    EXPECT_EQ(xyz(plane.getNormal()), (Xyz{1.0f, -2.0f, 0.5f}));
}

}  // namespace
