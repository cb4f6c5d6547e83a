/*
 * Checks a three-float vector against exact expected components: its operators and products, its
 * copying, normalise, and the matrices and constants that come with it. Expected components go
 * through expectVec, and the larger tables name each row with SCOPED_TRACE so that a failure shows
 * which one broke. The storage tests also compare element addresses, then change one vector and
 * look at the other. A zero length is expected to throw CFatalError with its exact message.
 */
#include "maths/vec3df.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "maths/fatalError.h"
#include "support/threadsafeDeathTests.h"

namespace {

// Compares with ==, without a tolerance: 0 matches -0, and a NaN would fail even against a NaN.
void expectVec(const CVec3df& actual, float x, float y, float z)
{
    EXPECT_EQ(actual[0], x);
    EXPECT_EQ(actual[1], y);
    EXPECT_EQ(actual[2], z);
}

// Operators

struct CVecOpCase {
    std::string name;
    // Called in the loop, under its row's trace. The lambdas hold the operands by reference, so
    // the table must not outlive them.
    std::function<CVec3df()> op;
    float x, y, z;
};

TEST(Vec3dfTest, OperatorsGiveTheirValuesInOperandOrder)
{
    const CVec3df a(5, 5, 5), b(1, 2, 3);
    const CVec3df e1(1, 0, 0), e2(0, 1, 0);
    // p x q is (1 - 21, -12 - 0.5, 7 + 8) = (-20, -12.5, 15). The three sizes differ and none is
    // zero, so a swapped component or sign shows, and float holds each exactly.
    const CVec3df p(1, 2, 3), q(-4, 7, 0.5f);
    const CVecOpCase cases[] = {
        {"sum", [&] { return a + b; }, 6, 7, 8},
        {"difference a - b", [&] { return a - b; }, 4, 3, 2},
        {"difference b - a", [&] { return b - a; }, -4, -3, -2},
        {"negation", [&] { return -b; }, -1, -2, -3},
        {"scalar first", [&] { return 2.0f * p; }, 2, 4, 6},
        {"vector first", [&] { return p * 2.0f; }, 2, 4, 6},
        {"e1 x e2", [&] { return e1.cross(e2); }, 0, 0, 1},
        {"e2 x e1", [&] { return e2.cross(e1); }, 0, 0, -1},
        {"p x q", [&] { return p.cross(q); }, 2 * 0.5f - 3 * 7, 3 * -4 - 1 * 0.5f, 1 * 7 - 2 * -4},
        {"free cross(p, q)", [&] { return cross(p, q); }, 2 * 0.5f - 3 * 7, 3 * -4 - 1 * 0.5f, 1 * 7 - 2 * -4},
        {"free cross(q, p)", [&] { return cross(q, p); }, 3 * 7 - 2 * 0.5f, 1 * 0.5f - 3 * -4, 2 * -4 - 1 * 7},
    };
    for (const CVecOpCase& c : cases) {
        SCOPED_TRACE(c.name);
        expectVec(c.op(), c.x, c.y, c.z);
    }
    // The operands are values: none of the above changed them.
    expectVec(a, 5, 5, 5);
    expectVec(b, 1, 2, 3);
    expectVec(p, 1, 2, 3);
}

TEST(Vec3dfTest, DotAndConstruction)
{
    // 4 - 10 + 18 = 12.
    EXPECT_EQ(CVec3df(1, 2, 3).dot(CVec3df(4, -5, 6)), 12.0f);
    expectVec(CVec3df(), 0, 0, 0);
    expectVec(CVec3df(1.5f, -2, 7), 1.5f, -2, 7);
}

// Storage: every vector owns its own array

TEST(Vec3dfTest, CopyConstructedVectorHasItsOwnArray)
{
    CVec3df* source = new CVec3df(1, 2, 3);
    CVec3df copy(*source);
    EXPECT_NE(&copy[0], &(*source)[0]);
    (*source)[0] = 9;
    expectVec(copy, 1, 2, 3);
    // The source is on the heap so that it can die first: a copy sharing its array would now read
    // freed memory.
    delete source;
    expectVec(copy, 1, 2, 3);
}

TEST(Vec3dfTest, AssignmentCopiesIntoTheTargetsOwnArray)
{
    CVec3df a(1, 2, 3);
    CVec3df b;
    // Assignment has to write into this array; taking over another pointer would change the
    // address.
    const float* storage = &b[0];
    b = a;
    EXPECT_EQ(&b[0], storage);
    expectVec(b, 1, 2, 3);
    a[1] = 20;
    expectVec(b, 1, 2, 3);
    b[2] = 30;
    expectVec(a, 1, 20, 3);

    // Self-assignment through a reference: an operator= that cleared its target before reading
    // would lose 1, 20, 3.
    CVec3df& self = a;
    a = self;
    expectVec(a, 1, 20, 3);
}

// normalise

struct CNormaliseCase {
    float x, y, z;
    float ex, ey, ez;
};

TEST(Vec3dfTest, NormaliseTakesTheLengthInDoublePrecision)
{
    // 1e-30 squared is 1e-60 and 1e20 squared is 1e40, both outside float's range but well inside
    // double's. Taken in float, the lengths would come out as zero or infinity.
    const CNormaliseCase cases[] = {
        {3, 4, 0, 0.6f, 0.8f, 0},
        {0, 0, -2, 0, 0, -1},
        {1e-30f, 0, 0, 1, 0, 0},   // x*x underflows in single precision
        {0, -1e-30f, 0, 0, -1, 0},
        {1e20f, 0, 0, 1, 0, 0},    // x*x overflows in single precision
        {std::numeric_limits<float>::denorm_min(), 0, 0, 1, 0, 0},
    };
    for (const CNormaliseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ", " << c.z << ")");
        const CVec3df source(c.x, c.y, c.z);
        expectVec(source.normalise(), c.ex, c.ey, c.ez);
        expectVec(source, c.x, c.y, c.z);
    }
}

TEST(Vec3dfTest, NormaliseOfNotANumberPassesThrough)
{
    // One NaN makes the length NaN, and dividing by it spreads NaN to the 1 and the 0 as well. A
    // NaN length must not count as zero, which would throw.
    const CVec3df n = CVec3df(std::nanf(""), 1, 0).normalise();
    EXPECT_TRUE(std::isnan(n[0]));
    EXPECT_TRUE(std::isnan(n[1]));
    EXPECT_TRUE(std::isnan(n[2]));
}

TEST(Vec3dfTest, NormaliseOfZeroIsFatal)
{
    // -0.0f equals 0, so both vectors have length zero.
    for (const CVec3df& zero : {CVec3df(0, 0, 0), CVec3df(0, -0.0f, 0)})
        EXPECT_THAT([&] { zero.normalise(); },
                    testing::ThrowsMessage<CFatalError>(testing::StrEq("CVec3df::normalise. zero length")));
}

// Siblings and constants

TEST(Vec3dfTest, SiblingMatricesStoreColumnsRowByRow)
{
    // The constructor takes columns but index i is 3 * row + column: m3[5] is row 1, column 2, the
    // 8 of the third vector.
    const CMat3df m3(CVec3df(1, 2, 3), CVec3df(4, 5, 6), CVec3df(7, 8, 9));
    const float expected3[9] = {1, 4, 7, 2, 5, 8, 3, 6, 9};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(m3[i], expected3[i]) << "index " << i;

    const CVec2df a(1, 2), b(3, 4);
    EXPECT_EQ(a[0], 1.0f);
    EXPECT_EQ(a[1], 2.0f);
    const CMat2df m2(a, b);
    const float expected2[4] = {1, 3, 2, 4};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m2[i], expected2[i]) << "index " << i;
}

TEST(Vec3dfTest, ConstantsHoldTheirValues)
{
    expectVec(vec3dfZero, 0, 0, 0);
    expectVec(vec3dfE1, 1, 0, 0);
    expectVec(vec3dfE2, 0, 1, 0);
    expectVec(vec3dfE3, 0, 0, 1);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(mat3dfZero[i], 0.0f) << "index " << i;
        // The diagonal of nine elements is at 0, 4 and 8; the 2 x 2 one below is at 0 and 3, hence
        // i % 3.
        EXPECT_EQ(mat3dfIdentity[i], i % 4 == 0 ? 1.0f : 0.0f) << "index " << i;
    }
    EXPECT_EQ(vec2dfE1[0], 1.0f);
    EXPECT_EQ(vec2dfE2[1], 1.0f);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mat2dfZero[i], 0.0f) << "index " << i;
        EXPECT_EQ(mat2dfIdentity[i], i % 3 == 0 ? 1.0f : 0.0f) << "index " << i;
    }
}

}  // namespace
