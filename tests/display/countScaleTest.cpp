/*
 * Checks how a count axis places its ticks and values on linear and logarithmic scales. Tick
 * lists, positions and the rounding of the linear step are each compared with worked values.
 */
#include "display/countScale.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

TEST(CountScaleTest, TicksRunFromZeroToTheMaximumInRoundSteps)
{
    // For 176, a sixth is 29.3, so the step is 50 and the maximum closes the list. Steps stay
    // whole even for a maximum of 1. The logarithmic lists for 120 and 1107 omit 100 and 1000, the
    // last powers before the maximum.
    const struct {
        CCountScale scale;
        long long maximum;
        std::vector<long long> ticks;
    } cases[] = {
        {CCountScale::linear, 0, {0}},
        {CCountScale::linear, 1, {0, 1}},
        {CCountScale::linear, 7, {0, 2, 4, 6, 7}},
        {CCountScale::linear, 176, {0, 50, 100, 150, 176}},
        {CCountScale::linear, 1000, {0, 200, 400, 600, 800, 1000}},
        {CCountScale::logarithmic, 1, {0, 1}},
        {CCountScale::logarithmic, 120, {0, 1, 10, 120}},
        {CCountScale::logarithmic, 1107, {0, 1, 10, 100, 1107}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << scaleName(c.scale) << " " << c.maximum);
        EXPECT_EQ(scaleTicks(c.scale, c.maximum), c.ticks);
    }
    EXPECT_DOUBLE_EQ(scalePosition(CCountScale::logarithmic, 0.0, 99.0), 0.0);
    // Counts are shifted by one so that zero has a logarithm: log 10 / log 100 is 0.5.
    EXPECT_DOUBLE_EQ(scalePosition(CCountScale::logarithmic, 9.0, 99.0), 0.5);
    EXPECT_DOUBLE_EQ(scalePosition(CCountScale::linear, 5.0, 0.0), 0.0);
}

TEST(CountScaleTest, RoundStepIsTheLeastOneTwoOrFiveTimesAPowerOfTenAtLeastASixthOfTheSpan)
{
    const std::pair<double, double> cases[] = {{3.0, 0.5},   {6.0, 1.0},  {6.5, 2.0},   {12.0, 2.0},     {12.5, 5.0},
                                               {30.0, 5.0},  {31.0, 10.0}, {37.3, 10.0}, {600.0, 100.0}, {1e6, 2e5}};
    for (const auto& [span, step] : cases)
        EXPECT_EQ(roundStep(span), step) << span;
}

}  // namespace
