#include "geometry/object.h"

#include <array>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/square.h"
#include "maths/fatalError.h"
#include "maths/matrix4.h"

namespace {

using Fields = std::array<float, 6>;  // xmin, xmax, ymin, ymax, zmin, zmax
using Elements = std::array<float, 16>;

Fields fields(const CBoundingBox& b) { return {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}; }

Elements elements(const CMatrix4& m)
{
    Elements e;
    for (int i = 0; i < 16; ++i)
        e[i] = m.m[i];
    return e;
}

TEST(ObjectTest, SetTransformStoresTheMatricesAndTheWorldBox)
{
    const CMatrix4 m = product(translation(CVec3df(1.0f, 2.0f, 3.0f)), scaling(2.0f, 4.0f, 8.0f));
    const CSquare square(m, CMaterial());

    EXPECT_EQ(elements(square.transform), elements(m));
    const Elements inverse = {0.5f, 0, 0, -0.5f, 0, 0.25f, 0, -0.5f, 0, 0, 0.125f, -0.375f, 0, 0, 0, 1};
    EXPECT_EQ(elements(square.inverseTransform), inverse);
    const Elements inverseTranspose = {0.5f, 0, 0, 0, 0, 0.25f, 0, 0, 0, 0, 0.125f, 0, -0.5f, -0.5f, -0.375f, 1};
    EXPECT_EQ(elements(square.inverseTranspose), inverseTranspose);

    EXPECT_EQ(square.box.xmin, 0.0f);
    EXPECT_EQ(square.box.xmax, 2.0f);
    EXPECT_EQ(square.box.ymin, 0.0f);
    EXPECT_EQ(square.box.ymax, 4.0f);
    EXPECT_EQ(square.box.zmin, 3.0f - 8.0f * 1e-5f);
    EXPECT_EQ(square.box.zmax, 3.0f + 8.0f * 1e-5f);
}

TEST(ObjectTest, WorldBoxComesFromTwoCornersOnly)
{
    // Rotated by 45 degrees about z the square reaches x = +-0.707, but its minimum
    // and maximum corners both land on the y axis.
    const CSquare square(rotation(2, 45.0f), CMaterial());
    EXPECT_NEAR(square.box.xmin, 0.0f, 1e-6);
    EXPECT_NEAR(square.box.xmax, 0.0f, 1e-6);
    EXPECT_NEAR(square.box.ymin, -0.70710678f, 1e-6);
    EXPECT_NEAR(square.box.ymax, 0.70710678f, 1e-6);
    EXPECT_EQ(square.box.zmin, -1e-5f);
    EXPECT_EQ(square.box.zmax, 1e-5f);
}

TEST(ObjectTest, ASecondSetTransformStartsFromTheWorldBox)
{
    CSquare square(translation(CVec3df(1.0f, 0.0f, 0.0f)), CMaterial());
    square.setTransform(product(translation(CVec3df(0.0f, 0.0f, 5.0f)), scaling(2.0f, 1.0f, 1.0f)));
    EXPECT_EQ(fields(square.box), (Fields{1.0f, 3.0f, -0.5f, 0.5f, 5.0f - 1e-5f, 5.0f + 1e-5f}));
}

TEST(ObjectTest, SingularTransformIsFatal)
{
    CSquare square{CMatrix4(), CMaterial()};
    const auto singular = testing::ThrowsMessage<CFatalError>(testing::StrEq("Inverting a singular matrix"));
    EXPECT_THAT([&] { square.setTransform(scaling(1.0f, 0.0f, 1.0f)); }, singular);
    EXPECT_THAT([] { CSquare(scaling(1e-7f, 1.0f, 1.0f), CMaterial()); }, singular);
}

TEST(ObjectTest, ClassifyAgainstPlanesWithA2e6Tolerance)
{
    // The identity square's box is |x|, |y| <= 0.5 and |z| <= 1e-5.
    CSquare square{CMatrix4(), CMaterial()};
    const struct {
        float nx, ny, nz, d;
        int expected;
    } cases[] = {
        {0, 0, 1, 0, 0},
        {0, 0, 1, -1, 1},
        {0, 0, 1, 1, -1},
        // The lower corners are only 1e-6 above: they count for neither side.
        {0, 0, 1, -1.1e-5f, 0},
        {0, 0, 1, -1.3e-5f, 1},
        {0, 0, 1, 1.1e-5f, 0},
        {0, 0, 1, 1.3e-5f, -1},
        // With the normal flipped, the planes z = -1 and z = 1 swap sides.
        {0, 0, -1, 1, -1},
        {0, 0, -1, -1, 1},
        // Touching the plane at x = 0.5 straddles it.
        {1, 0, 0, 0.5f, 0},
        {1, 0, 0, 0.6f, -1},
        {0, 1, 0, -0.6f, 1},
        {0, 1, 0, -0.5f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n = (" << c.nx << ", " << c.ny << ", " << c.nz << "), d = " << c.d);
        CPlane plane;
        plane.nx = c.nx;
        plane.ny = c.ny;
        plane.nz = c.nz;
        plane.d = c.d;
        EXPECT_EQ(square.classify(plane), c.expected);
    }
}

}  // namespace
