#include "batch/pictures/costPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "batch/pictures/countsCsv.h"
#include "display/countScale.h"
#include "support/pngRead.h"
#include "support/scratchDirectoryTest.h"

namespace {

CRgb pixelOf(const CImage& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

// 4x3 counts, leaf visits 0 to 11 and tests ten times as many, top row first.
CPixelCounts rampCounts()
{
    CPixelCounts counts(4, 3);
    for (std::size_t i = 0; i < counts.leafsVisited.size(); ++i) {
        counts.leafsVisited[i] = (long long)i;
        counts.intersectionTests[i] = 10 * (long long)i;
    }
    return counts;
}

class CostImageTest : public CScratchDirectoryTest {
protected:
    CImage decoded(CCanvas& canvas)
    {
        EXPECT_EQ(canvas.problem(), "");
        const std::string path = file("picture.png");
        EXPECT_EQ(writeCanvasPng(path, canvas), "");
        CImage image;
        EXPECT_TRUE(readPng(path, image));
        return image;
    }
};

// The picture shows the counts' cost map (display/costMap.h) pixel for pixel,
// in its place and orientation, for both counters and both scales; the
// caption lies below.
TEST_F(CostImageTest, MapHoldsEachPixelsColourAboveTheCaption)
{
    const CPixelCounts counts = rampCounts();
    for (const CCountScale scale : {CCountScale::linear, CCountScale::logarithmic}) {
        for (const CCostCounter counter : {CCostCounter::leafsVisited, CCostCounter::intersectionTests}) {
            SCOPED_TRACE(testing::Message() << scaleName(scale) << " " << counterFileWord(counter));
            const std::unique_ptr<CCanvas> canvas = costPicture(counts, counter, "fence 1, leaf 5, depth 20", scale);
            const CImage image = decoded(*canvas);
            ASSERT_GT(image.width, counts.width);
            ASSERT_GT(image.height, counts.height + 60) << "room for the caption";
            const CImage map = costMap(counts, counter, scale);
            for (int y = 0; y < counts.height; ++y)
                for (int x = 0; x < counts.width; ++x)
                    ASSERT_EQ(pixelOf(image, x, y), pixelOf(map, x, y)) << "(" << x << ", " << y << ")";
            EXPECT_EQ(pixelOf(image, 0, 0), sequentialColour(0.0));
            EXPECT_EQ(pixelOf(image, 3, 2), sequentialColour(1.0));
        }
    }
}

TEST_F(CostImageTest, DifferenceIsRedForMoreBlueForFewerWhiteForTheSame)
{
    const CPixelCounts first = rampCounts();
    CPixelCounts second = first;
    second.leafsVisited[1] += 5;   // more
    second.leafsVisited[2] -= 2;   // fewer
    const std::unique_ptr<CCanvas> canvas =
        differencePicture(first, second, CCostCounter::leafsVisited, "a", "b", CCountScale::linear);
    const CImage image = decoded(*canvas);
    // The map lies inside a frame one pixel wide, which white (no change) would not show.
    EXPECT_EQ(pixelOf(image, 1 + 1, 1 + 0), divergingColour(1.0));
    EXPECT_EQ(pixelOf(image, 1 + 2, 1 + 0), differenceColour(CCountScale::linear, -2, 5));
    EXPECT_EQ(pixelOf(image, 1 + 0, 1 + 0), divergingColour(0.0));
    EXPECT_EQ(pixelOf(image, 1 + 3, 1 + 2), divergingColour(0.0));
    const CRgb frame{110, 110, 110};
    for (const auto& [x, y] : {std::pair{0, 0}, {5, 0}, {0, 4}, {5, 4}, {2, 0}, {0, 2}, {5, 2}, {2, 4}})
        EXPECT_EQ(pixelOf(image, x, y), frame) << "(" << x << ", " << y << ")";
    EXPECT_EQ(pixelOf(image, 6, 2), (CRgb{255, 255, 255})) << "nothing beside the frame";
    const CRgb more = pixelOf(image, 1 + 1, 1 + 0), fewer = pixelOf(image, 1 + 2, 1 + 0);
    EXPECT_GT(more[0], more[2]) << "red";
    EXPECT_GT(fewer[2], fewer[0]) << "blue";
    EXPECT_EQ(differenceCsv(first.leafsVisited, second.leafsVisited, 4, 3), "0,5,-2,0\n0,0,0,0\n0,0,0,0\n");
}

// An image of sky alone, and one pixel: nothing divides by zero.
TEST_F(CostImageTest, AllZeroAndSinglePixelCounts)
{
    CPixelCounts sky(5, 2);
    const CImage image = decoded(*costPicture(sky, CCostCounter::intersectionTests, "", CCountScale::logarithmic));
    EXPECT_EQ(pixelOf(image, 4, 1), sequentialColour(0.0));
    CPixelCounts one(1, 1);
    one.set(0, 0, 3, 7);
    EXPECT_EQ(pixelOf(decoded(*costPicture(one, CCostCounter::leafsVisited, "", CCountScale::linear)), 0, 0),
              sequentialColour(1.0));
}

}  // namespace
