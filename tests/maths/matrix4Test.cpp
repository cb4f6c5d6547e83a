/*
 * Checks CMatrix4, whose sixteen floats are stored by rows with element (i, j) at m[4 * i + j],
 * together with the functions that build, multiply and apply it. Small matrices with known results
 * come first, then rotations, then the inverse with its pivoting and its singular limit. Exact
 * comparison is used where the arithmetic gives exact floats, and a tolerance where sines, cosines
 * or elimination round.
 */
#include "maths/matrix4.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <string>

#include "maths/fatalError.h"
#include "support/threadsafeDeathTests.h"

namespace {

// The list should hold sixteen values. More would write past the matrix, and fewer would leave the
// remaining elements as the default identity has them.
CMatrix4 matrixOf(std::initializer_list<float> rowMajor)
{
    CMatrix4 result;
    std::copy(rowMajor.begin(), rowMajor.end(), result.m);
    return result;
}

void expectMatrixEq(const CMatrix4& actual, const CMatrix4& expected)
{
    // Float equality treats 0 and -0 as the same, so a negative zero left by an elimination does
    // not fail the comparison.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(actual.m[i], expected.m[i]) << "element (" << i / 4 << ", " << i % 4 << ")";
}

// A tolerance of 0 demands equal components.
void expectVecNear(const CVec3df& actual, const CVec3df& expected, float tolerance)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// Every element differs, so reading a wrong row or column changes the result.
const CMatrix4 counting = matrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
// Element (0, 0) is zero, so elimination cannot start without exchanging rows. The matrix is also
// its own inverse.
const CMatrix4 swapXY = matrixOf({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

// Storage, builders and products

TEST(Matrix4Test, BuildersPlaceTheirEntriesRowMajor)
{
    expectMatrixEq(CMatrix4(), matrixOf({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    expectMatrixEq(translation(CVec3df(1, 2, 3)), matrixOf({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1}));
    expectMatrixEq(scaling(2, 3, 4), matrixOf({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}));
}

struct CPointCase {
    std::string name;
    CMatrix4 m;
    CVec3df p;
    CVec3df expected;
};

TEST(Matrix4Test, TransformPointAppliesTheRightFactorFirstAndDivides)
{
    CMatrix4 halving;
    halving.m[15] = 2;
    CMatrix4 projective;
    // The bottom row becomes (1, 0, 0, 1), so the divisor is x + 1. For (1, 2, 3) that is 2,
    // giving (0.5, 1, 1.5).
    projective.m[12] = 1;
    // The two products show the order: T.S takes (1, 1, 1) to (2, 2, 2) and then to (3, 4, 5),
    // while S.T takes it to (2, 3, 4) and then to (4, 6, 8).
    const CPointCase cases[] = {
        {"identity", CMatrix4(), CVec3df(1, -2, 3), CVec3df(1, -2, 3)},
        {"translation", translation(CVec3df(1, 2, 3)), CVec3df(0, 0, 0), CVec3df(1, 2, 3)},
        {"scaling", scaling(2, 3, 4), CVec3df(1, 1, 1), CVec3df(2, 3, 4)},
        {"T.S scales first", product(translation(CVec3df(1, 2, 3)), scaling(2, 2, 2)), CVec3df(1, 1, 1),
         CVec3df(3, 4, 5)},
        {"S.T translates first", product(scaling(2, 2, 2), translation(CVec3df(1, 2, 3))), CVec3df(1, 1, 1),
         CVec3df(4, 6, 8)},
        {"divisor from (3, 3)", halving, CVec3df(2, 4, 6), CVec3df(1, 2, 3)},
        {"divisor from the whole bottom row", projective, CVec3df(1, 2, 3), CVec3df(0.5f, 1, 1.5f)},
    };
    for (const CPointCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CVec3df q = transformPoint(c.m, c.p);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(q[i], c.expected[i]) << "component " << i;
    }
}

TEST(Matrix4Test, TransformDirectionUsesOnlyTheUpperLeftBlock)
{
    expectVecNear(translation(CVec3df(1, 2, 3)).transformDirection(CVec3df(1, 0, 0)), CVec3df(1, 0, 0), 0);
    // A unit x vector picks out the first column, 1, 5, 9. The 13 below it must not act as a
    // divisor, as it would for a point.
    expectVecNear(counting.transformDirection(CVec3df(1, 0, 0)), CVec3df(1, 5, 9), 0);
    expectVecNear(counting.transformDirection(CVec3df(0, 0, 1)), CVec3df(3, 7, 11), 0);
}

TEST(Matrix4Test, MultiplyInPlaceReadsTheOldValuesThroughout)
{
    const CMatrix4 squared =
        matrixOf({90, 100, 110, 120, 202, 228, 254, 280, 314, 356, 398, 440, 426, 484, 542, 600});
    CMatrix4 m = counting;
    // The matrix is its own right operand, so writing results straight into it would spoil later
    // sums. Element (0, 1) is 1*2 + 2*6 + 3*10 + 4*14 = 100, but would be 278 if the first element
    // had already become 90.
    CMatrix4& returned = m.multiply(m);
    EXPECT_EQ(&returned, &m);
    expectMatrixEq(m, squared);

    expectMatrixEq(product(counting, counting), squared);
    expectMatrixEq(counting, matrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

TEST(Matrix4Test, TransposeSwapsIndicesAndTwiceIsTheIdentityOperation)
{
    const CMatrix4 t = counting.transpose();
    expectMatrixEq(t, matrixOf({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
    expectMatrixEq(t.transpose(), counting);
    expectMatrixEq(counting, matrixOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
}

// Rotation

// The degree factor is a float, but the product with the angle is formed in
// double: for 90 degrees cos is a small positive number, where a float product
// would give about -4.4e-8.
TEST(Matrix4Test, RotationFormsItsAngleInDoublePrecision)
{
    // The float nearest to pi / 180 is about 1.35e-10 too small. Ninety times that leaves the
    // angle about 1.2168e-8 short of a quarter turn, and the cosine equals this shortfall. The
    // sine still rounds to exactly 1.
    const CMatrix4 r = rotation(1, 90);
    EXPECT_GT(r.m[0], 0.0f);
    EXPECT_NEAR(r.m[0], 1.2168e-8, 1e-11);
    EXPECT_EQ(r.m[10], r.m[0]);
    EXPECT_EQ(r.m[2], 1.0f);
    EXPECT_EQ(r.m[8], -1.0f);
}

struct CRotationMapCase {
    int axis;
    float angle;
    CVec3df from;
    CVec3df to;
};

TEST(Matrix4Test, RotationsAreRightHanded)
{
    // Positive quarter turns follow the cycle x to y to z to x, so about y it is z that goes to x,
    // and x goes to -z. Vectors on the axis stay put. The leftover cosine of about 1.2e-8 fits
    // within the tolerance of 1e-7.
    const CRotationMapCase cases[] = {
        {0, 90, CVec3df(0, 1, 0), CVec3df(0, 0, 1)},   {0, 90, CVec3df(0, 0, 1), CVec3df(0, -1, 0)},
        {0, -90, CVec3df(0, 1, 0), CVec3df(0, 0, -1)}, {1, 90, CVec3df(1, 0, 0), CVec3df(0, 0, -1)},
        {1, 90, CVec3df(0, 0, 1), CVec3df(1, 0, 0)},   {2, 90, CVec3df(1, 0, 0), CVec3df(0, 1, 0)},
        {2, 90, CVec3df(0, 1, 0), CVec3df(-1, 0, 0)},  {0, 90, CVec3df(2, 0, 0), CVec3df(2, 0, 0)},
        {1, 90, CVec3df(0, 2, 0), CVec3df(0, 2, 0)},   {2, 90, CVec3df(0, 0, 2), CVec3df(0, 0, 2)},
    };
    for (const CRotationMapCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << ", angle " << c.angle << ", from (" << c.from[0]
                                        << ", " << c.from[1] << ", " << c.from[2] << ")");
        expectVecNear(transformPoint(rotation(c.axis, c.angle), c.from), c.to, 1e-7f);
    }
}

TEST(Matrix4Test, RotationBlocksHoldCosineAndSineInPlace)
{
    const double radians = 30.0 * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));
    // Each row is the upper left 3 by 3 block for one axis. About y the minus sign sits below the
    // diagonal, unlike the other two, which keeps that turn right-handed.
    const float blocks[3][9] = {
        {1, 0, 0, 0, c, -s, 0, s, c},
        {c, 0, s, 0, 1, 0, -s, 0, c},
        {c, -s, 0, s, c, 0, 0, 0, 1},
    };
    for (int axis = 0; axis < 3; ++axis) {
        SCOPED_TRACE(testing::Message() << "axis " << axis);
        const CMatrix4 r = rotation(axis, 30);
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                const float value = r.m[4 * i + j];
                // The last row and column involve no trigonometry, so they must match the identity
                // exactly.
                if (i == 3 || j == 3)
                    EXPECT_EQ(value, i == j ? 1.0f : 0.0f) << "(" << i << ", " << j << ")";
                else
                    EXPECT_NEAR(value, blocks[axis][3 * i + j], 1e-7f) << "(" << i << ", " << j << ")";
            }
        }
    }
}

// Inverse

struct CInverseCase {
    std::string name;
    CMatrix4 m;
    CMatrix4 expected;
};

TEST(Matrix4Test, InverseOfKnownMatrices)
{
    const CInverseCase cases[] = {
        {"translation", translation(CVec3df(1, 2, 3)), translation(CVec3df(-1, -2, -3))},
        {"scaling", scaling(2, 4, 8), scaling(0.5f, 0.25f, 0.125f)},
        {"x/y exchange needs a row swap", swapXY, swapXY},
        {"identity", CMatrix4(), CMatrix4()},
    };
    for (const CInverseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMatrix4 before = c.m;
        expectMatrixEq(c.m.inverse(), c.expected);
        expectMatrixEq(c.m, before);
    }
}

// A tiny diagonal element is exchanged for the larger one below it, not refused.
TEST(Matrix4Test, InversePivotsOnTheLargestMagnitude)
{
    // The upper left block has determinant -1, so the matrix inverts well even though its first
    // element is below the pivot limit. Only the row exchange makes that element harmless.
    const CMatrix4 m = matrixOf({1e-7f, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const CMatrix4 inv = m.inverse();
    const float expected[16] = {0, 1, 0, 0, 1, -1e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(inv.m[i], expected[i]) << "element " << i;
}

TEST(Matrix4Test, PivotJustAboveTheThresholdIsAccepted)
{
    // The next float above 1e-6f is the smallest pivot accepted. Both signs are tried because the
    // limit applies to the magnitude, and both the first and third diagonal places because each
    // column's pivot is tested.
    const float justAbove = std::nextafter(1e-6f, 1.0f);
    for (const float s : {justAbove, -justAbove}) {
        SCOPED_TRACE(testing::Message() << "s = " << s);
        EXPECT_FLOAT_EQ(scaling(s, 1, 1).inverse().m[0], 1.0f / s);
        EXPECT_FLOAT_EQ(scaling(1, 1, s).inverse().m[10], 1.0f / s);
    }
}

struct CSingularCase {
    std::string name;
    CMatrix4 m;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the raw bytes
// of the struct.
void PrintTo(const CSingularCase& c, std::ostream* out) { *out << c.name; }

class Matrix4SingularTest : public testing::TestWithParam<CSingularCase> {};

TEST_P(Matrix4SingularTest, InverseIsFatal)
{
    // GetParam is a static member, so the lambda can call it without capturing anything.
    EXPECT_THAT([] { GetParam().m.inverse(); },
                testing::ThrowsMessage<CFatalError>(testing::StrEq("Inverting a singular matrix")));
}

// In zeroColumn the second column is zero throughout, so no row exchange can supply a pivot. The
// value 1e-6f itself is refused while the next float up is accepted above, which fixes the limit
// between two neighbouring floats. The names become part of the test names, so they must be unique
// and hold no spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Matrix4, Matrix4SingularTest,
    testing::Values(CSingularCase{"zeroScale", scaling(1, 0, 1)},
                    CSingularCase{"zeroColumn", matrixOf({1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 0, 0, 0, 1})},
                    CSingularCase{"scale1em7", scaling(1e-7f, 1, 1)},
                    CSingularCase{"floatNearest1em6", scaling(1e-6f, 1, 1)},
                    CSingularCase{"negativeFloatNearest1em6", scaling(1, -1e-6f, 1)},
                    CSingularCase{"belowFloatNearest1em6", scaling(1, 1, std::nextafter(1e-6f, 0.0f))}),
    [](const testing::TestParamInfo<CSingularCase>& info) { return info.param.name; });

struct CRoundTripCase {
    CVec3df t;
    int axis;
    float angle;
    float sx, sy, sz;
    CVec3df p;
};

TEST(Matrix4Test, InverseUndoesComposedTransforms)
{
    // The scales include strong stretching, shrinking to 0.01 and a mirroring -2. In the second
    // case (0.5, 0.5, 0) is scaled to (10, 499.5, 0), turned to about (10, 0, -499.5) and moved to
    // (10, 0, -999), and the inverse must bring it back.
    const CRoundTripCase cases[] = {
        {CVec3df(0, 5, -0.5f), 1, 90, 1, 10, 1, CVec3df(0.3f, -0.2f, 0.1f)},
        {CVec3df(0, 0, -499.5f), 0, -90, 20, 999, 1, CVec3df(0.5f, 0.5f, 0)},
        {CVec3df(1, 2, 3), 2, 30, 2, 3, 4, CVec3df(1, 1, 1)},
        {CVec3df(-7, 0.5f, 100), 0, 45, 0.5f, 0.25f, 8, CVec3df(-3, 2, 9)},
        {CVec3df(0, 0, 0), 1, -135, 0.01f, 5, -2, CVec3df(10, -10, 0.5f)},
    };
    for (const CRoundTripCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << c.axis << ", angle " << c.angle << ", scale (" << c.sx << ", "
                                        << c.sy << ", " << c.sz << ")");
        // Read from right to left: a point is scaled, then rotated, then translated.
        const CMatrix4 m = product(product(translation(c.t), rotation(c.axis, c.angle)), scaling(c.sx, c.sy, c.sz));
        const CMatrix4 inv = m.inverse();
        for (int j = 0; j < 4; ++j) {
            // The bottom row must be exactly (0, 0, 0, 1) in both matrices, so that transformPoint
            // divides by exactly 1.
            EXPECT_EQ(m.m[12 + j], j == 3 ? 1.0f : 0.0f) << "bottom row of M, column " << j;
            EXPECT_EQ(inv.m[12 + j], j == 3 ? 1.0f : 0.0f) << "bottom row of the inverse, column " << j;
        }
        expectVecNear(transformPoint(inv, transformPoint(m, c.p)), c.p, 1e-4f);
    }
}

}  // namespace
