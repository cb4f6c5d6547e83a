#pragma once

#include <gtest/gtest.h>

#include "maths/colour.h"

// Each channel of actual is expected's to the bit, and actual is opaque.
inline void expectColour(const CColour& actual, const CColour& expected)
{
    EXPECT_EQ(actual.r, expected.r);
    EXPECT_EQ(actual.g, expected.g);
    EXPECT_EQ(actual.b, expected.b);
    EXPECT_EQ(actual.a, 1.0f);
}
