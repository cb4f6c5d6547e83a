#include "display/costMap.h"

#include <gtest/gtest.h>

#include "support/rampCounts.h"

namespace {

// Each pixel of the map is its count's colour, in the counts' place and
// orientation, from none to the frame's most, for both counters and scales.
TEST(CostMapTest, EachPixelIsItsCountsColour)
{
    const CPixelCounts counts = rampCounts();
    for (const CCountScale scale : {CCountScale::linear, CCountScale::logarithmic}) {
        for (const CCostCounter counter : {CCostCounter::leafsVisited, CCostCounter::intersectionTests}) {
            SCOPED_TRACE(testing::Message() << scaleName(scale) << " " << counterFileWord(counter));
            const CImage map = costMap(counts, counter, scale);
            ASSERT_EQ(map.width, counts.width);
            ASSERT_EQ(map.height, counts.height);
            const long long maximum = counter == CCostCounter::leafsVisited ? 11 : 110;
            for (int y = 0; y < counts.height; ++y)
                for (int x = 0; x < counts.width; ++x)
                    ASSERT_EQ(pixelOf(map, x, y),
                              costColour(scale, counterValues(counts, counter)[counts.index(x, y)], maximum))
                        << "(" << x << ", " << y << ")";
            EXPECT_EQ(pixelOf(map, 0, 0), sequentialColour(0.0));
            EXPECT_EQ(pixelOf(map, 3, 2), sequentialColour(1.0));
        }
    }
}

// A range shared by several maps reaches past this one's most, and never
// shrinks it.
TEST(CostMapTest, SharedRangeColoursByTheLargerMost)
{
    const CPixelCounts counts = rampCounts();
    const CImage shared = costMap(counts, CCostCounter::leafsVisited, CCountScale::linear, 22);
    EXPECT_EQ(pixelOf(shared, 3, 2), costColour(CCountScale::linear, 11, 22));
    EXPECT_NE(pixelOf(shared, 3, 2), sequentialColour(1.0));
    const CImage own = costMap(counts, CCostCounter::leafsVisited, CCountScale::linear, 5);
    EXPECT_EQ(pixelOf(own, 3, 2), sequentialColour(1.0));
}

// Sky alone, a single pixel and no pixels at all: nothing divides by zero.
TEST(CostMapTest, AllZeroSinglePixelAndEmptyCounts)
{
    const CImage sky = costMap(CPixelCounts(5, 2), CCostCounter::intersectionTests, CCountScale::logarithmic);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(pixelOf(sky, x, y), sequentialColour(0.0));
    CPixelCounts one(1, 1);
    one.set(0, 0, 3, 7);
    for (const CCountScale scale : {CCountScale::linear, CCountScale::logarithmic})
        EXPECT_EQ(pixelOf(costMap(one, CCostCounter::leafsVisited, scale), 0, 0), sequentialColour(1.0));
    EXPECT_TRUE(costMap(CPixelCounts(0, 0), CCostCounter::leafsVisited, CCountScale::linear).rgb.empty());
}

// A difference is white where nothing changed, red where the second frame
// costs more, blue where it costs less, by the larger change's magnitude.
TEST(CostMapTest, DifferenceColoursBySignAndMagnitude)
{
    for (const CCountScale scale : {CCountScale::linear, CCountScale::logarithmic}) {
        SCOPED_TRACE(scaleName(scale));
        EXPECT_EQ(differenceColour(scale, 0, 5), divergingColour(0.0));
        EXPECT_EQ(differenceColour(scale, 5, 5), divergingColour(1.0));
        EXPECT_EQ(differenceColour(scale, -5, 5), divergingColour(-1.0));
        EXPECT_EQ(differenceColour(scale, 0, 0), divergingColour(0.0));
        const CRgb more = differenceColour(scale, 2, 5), fewer = differenceColour(scale, -2, 5);
        EXPECT_GT(more[0], more[2]) << "red";
        EXPECT_GT(fewer[2], fewer[0]) << "blue";
    }
}

}  // namespace
