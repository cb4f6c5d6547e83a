#include "batch/pictures/costPicture.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "batch/pictures/countsCsv.h"
#include "display/countScale.h"
#include "support/pngRead.h"
#include "support/rampCounts.h"
#include "support/scratchDirectoryTest.h"

namespace {

class CostImageTest : public CScratchDirectoryTest {
protected:
    // Writes the canvas to picture.png and decodes that file again. A later call in the same test
    // reuses the name, so the earlier image must already be in memory.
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

// A small map is zoomed by whole pixels to the caption's width, as far as
// its rows allow; a map that wide, or that tall, keeps a pixel per pixel.
TEST(CostPictureZoomTest, ASmallMapIsZoomedByWholePixelsToTheCaptionsWidth)
{
    const struct {
        int width, height, zoom;
    } cases[] = {
        {300, 200, 3}, {4, 3, 155}, {620, 400, 1}, {619, 400, 2}, {1920, 1080, 1},
        {1, 1, 620},   {1, 16384, 1}, {16384, 1, 1}, {100, 1000, 1}, {60, 40, 11},
    };
    for (const auto& c : cases) {
        const int zoom = costPictureZoom(c.width, c.height);
        EXPECT_EQ(zoom, c.zoom) << c.width << "x" << c.height;
        EXPECT_LE(c.height * zoom, std::max(c.height, 1200)) << c.width << "x" << c.height;
    }
}

// The map's pixels are the counts' colours, each a square of the zoom's
// side, in the image's place and orientation, for both counters and both
// scales; the caption lies below.
TEST_F(CostImageTest, MapHoldsEachPixelsColourAboveTheCaption)
{
    const CPixelCounts counts = rampCounts();
    const int zoom = costPictureZoom(counts.width, counts.height);
    for (const CCountScale scale : {CCountScale::linear, CCountScale::logarithmic}) {
        for (const CCostCounter counter : {CCostCounter::leafsVisited, CCostCounter::intersectionTests}) {
            SCOPED_TRACE(testing::Message() << scaleName(scale) << " " << counterFileWord(counter));
            const std::unique_ptr<CCanvas> canvas = costPicture(counts, counter, "fence 1, leaf 5, depth 20", scale);
            const CImage image = decoded(*canvas);
            ASSERT_EQ(image.width, counts.width * zoom) << "the map fills the canvas' width";
            ASSERT_GT(image.height, counts.height * zoom + 60) << "room for the caption";
            const long long maximum = counter == CCostCounter::leafsVisited ? 11 : 110;
            for (int y = 0; y < counts.height * zoom; ++y)
                for (int x = 0; x < counts.width * zoom; ++x)
                    ASSERT_EQ(pixelOf(image, x, y), costColour(scale,
                                                               counterValues(counts, counter)[counts.index(x / zoom, y / zoom)],
                                                               maximum))
                        << "(" << x << ", " << y << ")";
            EXPECT_EQ(pixelOf(image, 0, 0), sequentialColour(0.0));
            EXPECT_EQ(pixelOf(image, 4 * zoom - 1, 3 * zoom - 1), sequentialColour(1.0));
            EXPECT_EQ(pixelOf(image, 0, 3 * zoom + 2), (CRgb{255, 255, 255})) << "the caption's ground under the map";
        }
    }
}

// The caption grows with a canvas wider than its own 620 pixels, so that a
// full-HD picture seen whole reads as well as a small one: its text's
// lines take the same share of the canvas' width.
TEST_F(CostImageTest, TheCaptionGrowsWithAWideCanvas)
{
    const struct {
        int width, height;
        int canvasWidth, canvasHeight;
    } cases[] = {{300, 200, 900, 600 + 172}, {1920, 1080, 1920, 1080 + 366}, {620, 10, 620, 10 + 118}};
    for (const auto& c : cases) {
        CPixelCounts counts(c.width, c.height);
        counts.set(0, 0, 3, 7);
        const CImage image = decoded(*costPicture(counts, CCostCounter::leafsVisited, "fence 500, leaf 5, depth 20",
                                                  CCountScale::linear));
        EXPECT_EQ(image.width, c.canvasWidth) << c.width;
        EXPECT_EQ(image.height, c.canvasHeight) << c.width;
        // The caption's ink spans most of its width: the bar, 20 pixels of 620 from each side.
        const int barRow = c.height * costPictureZoom(c.width, c.height) +
                           int((64 + 8) * std::max(1.0, c.canvasWidth / 620.0));
        int coloured = 0;
        for (int x = 0; x < image.width; ++x) {
            const CRgb p = pixelOf(image, x, barRow);
            coloured += p[0] != p[1] || p[1] != p[2];
        }
        EXPECT_GT(coloured, image.width * 8 / 10) << c.width;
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
    // The map, zoomed as a cost picture's, lies inside a frame one pixel
    // wide, which white (no change) would not show.
    const int z = costPictureZoom(4, 3);
    const auto at = [&](int x, int y) { return pixelOf(image, 1 + x * z + z / 2, 1 + y * z + z / 2); };
    EXPECT_EQ(at(1, 0), divergingColour(1.0));
    EXPECT_EQ(at(2, 0), differenceColour(CCountScale::linear, -2, 5));
    EXPECT_EQ(at(0, 0), divergingColour(0.0));
    EXPECT_EQ(at(3, 2), divergingColour(0.0));
    EXPECT_EQ(pixelOf(image, 1 + 2 * z - 1, 1), divergingColour(1.0)) << "a whole square per pixel";
    EXPECT_EQ(pixelOf(image, 1 + 2 * z, 1), differenceColour(CCountScale::linear, -2, 5));
    const CRgb frame{110, 110, 110};
    const int right = 4 * z + 1, bottom = 3 * z + 1;
    for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}, {2, 0}, {0, 2}, {right, 2},
                               {2, bottom}})
        EXPECT_EQ(pixelOf(image, x, y), frame) << "(" << x << ", " << y << ")";
    EXPECT_EQ(image.width, right + 1) << "nothing beside the frame";
    const CRgb more = at(1, 0), fewer = at(2, 0);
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
    // A lone pixel is its own maximum, so it takes the top colour of the scale.
    one.set(0, 0, 3, 7);
    EXPECT_EQ(pixelOf(decoded(*costPicture(one, CCostCounter::leafsVisited, "", CCountScale::linear)), 0, 0),
              sequentialColour(1.0));
}

}  // namespace
