/*
 * Checks the arithmetic, memory layout and copy behaviour of CColour. The tests share expectRgb,
 * which compares the three colour components and leaves the fourth, a, to be checked apart,
 * because a follows a rule of its own: construction, copying and the products give 1, while +=
 * leaves it as it was. Operands are compared again after the arithmetic, so a result written into
 * one of them would show.
 */
#include "maths/colour.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

void expectRgb(const CColour& c, float r, float g, float b)
{
    EXPECT_FLOAT_EQ(c.r, r);
    EXPECT_FLOAT_EQ(c.g, g);
    EXPECT_FLOAT_EQ(c.b, b);
}

// glColor3fv reads r, g and b from the address of r.
TEST(ColourTest, RedGreenBlueAreAdjacentAndInline)
{
    CColour c(0.1f, 0.2f, 0.3f);
    const float* rgb = &c.r;
    EXPECT_EQ(rgb[1], c.g);
    EXPECT_EQ(rgb[2], c.b);
    // Four floats and nothing else: a virtual table pointer or padding would enlarge the object.
    EXPECT_EQ(sizeof(CColour), 4 * sizeof(float));
}

TEST(ColourTest, ConstructionAndEveryCopySetTheFourthComponentToOne)
{
    const CColour value(0.2f, 0.4f, 0.6f);
    expectRgb(value, 0.2f, 0.4f, 0.6f);
    EXPECT_EQ(value.a, 1.0f);

    expectRgb(CColour(), 0, 0, 0);

    CColour source(0.5f, 0.25f, 1.0f);
    source.a = 0.25f;
    const CColour copy(source);
    expectRgb(copy, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(copy.a, 1.0f);

    CColour assigned(0, 0, 0);
    assigned.a = 7.0f;
    assigned = source;
    expectRgb(assigned, 0.5f, 0.25f, 1.0f);
    EXPECT_EQ(assigned.a, 1.0f);

    CColour x(1, 1, 1), y(1, 1, 1), z(0, 0, 0);
    // z.a is 3 as well, so an assignment that carried the fourth component along the chain would
    // leave 3 in x and y instead of 1.
    x.a = y.a = z.a = 3.0f;
    x = y = z;
    for (const CColour* c : {&x, &y}) {
        expectRgb(*c, 0, 0, 0);
        EXPECT_EQ(c->a, 1.0f);
    }
}

struct CColourOpCase {
    std::string name;
    std::function<CColour()> op;
    float r, g, b;
};

TEST(ColourTest, ArithmeticIsComponentWiseAndUnclamped)
{
    const CColour p(0.5f, 1.0f, 0.0f), q(0.2f, 0.4f, 0.6f), h(0.5f, 0.25f, 1.0f);
    const CColourOpCase cases[] = {
        {"product", [&] { return p * q; }, 0.1f, 0.4f, 0.0f},
        {"product reversed", [&] { return q * p; }, 0.1f, 0.4f, 0.0f},
        {"scalar first", [&] { return 2.0f * h; }, 1.0f, 0.5f, 2.0f},
        {"colour first", [&] { return h * 2.0f; }, 1.0f, 0.5f, 2.0f},
        {"negative scale", [&] { return -1.0f * h; }, -0.5f, -0.25f, -1.0f},
    };
    for (const CColourOpCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CColour result = c.op();
        expectRgb(result, c.r, c.g, c.b);
        EXPECT_EQ(result.a, 1.0f);
    }
    expectRgb(p, 0.5f, 1.0f, 0.0f);
    expectRgb(q, 0.2f, 0.4f, 0.6f);
    expectRgb(h, 0.5f, 0.25f, 1.0f);
}

TEST(ColourTest, AccumulateAddsInPlaceAndKeepsTheFourthComponent)
{
    CColour sum(0, 0, 0);
    sum.a = 0.5f;
    const CColour step(0.7f, 0.7f, 0.7f);
    CColour& returned = (sum += step);
    EXPECT_EQ(&returned, &sum);
    // The second addition takes each component from 0.7 to 1.4, past 1, so a clamp in += would
    // show.
    sum += step;
    expectRgb(sum, 1.4f, 1.4f, 1.4f);
    EXPECT_EQ(sum.a, 0.5f);
    expectRgb(step, 0.7f, 0.7f, 0.7f);
}

}  // namespace
