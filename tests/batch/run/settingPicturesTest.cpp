/*
 * Writes per-pixel counts of a small image as pictures and CSV tables into a scratch directory,
 * then reads the files back. The fixture turns a stem and an image format into one set of paths,
 * and writeCostFiles takes a list of such sets and returns one error text per set, in their order.
 * The PNG and PPM copies are compared by pixels and the tables by their text. The last test needs
 * no files and checks only how a duration is worded.
 */
#include "batch/run/settingPictures.h"
#include "batch/pictures/costPicture.h"

#include <gtest/gtest.h>

#include <utility>

#include <filesystem>

#include "support/pngRead.h"
#include "support/scratchDirectoryTest.h"

namespace {

class CSettingPicturesTest : public CScratchDirectoryTest {
protected:
    CCountFiles countFiles(const std::string& stem, CImageFormat format) const
    {
        const std::string extension = format == CImageFormat::png ? ".png" : ".ppm";
        // The initializers go by position: the two time paths come after the format, apart from
        // the other four.
        CCountFiles files{file(stem + "-leafs" + extension), file(stem + "-leafs.csv"), file(stem + "-tests" + extension),
                          file(stem + "-tests.csv"), format, file(stem + "-time" + extension), file(stem + "-time.csv")};
        return files;
    }
};

// The bytes after a P6 header of the image's size.
std::string ppmPixels(const std::string& text, const CImage& image)
{
    const std::string header = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    // A wrong header gives a text that no pixel data equals, so the comparison fails instead of
    // substr throwing on a short file.
    return text.rfind(header, 0) == 0 ? text.substr(header.size()) : "<not a P6 of that size>";
}

// One drawing reaches every set of files in its own format, and a set that
// cannot be written fails alone.
TEST_F(CSettingPicturesTest, EachSetOfFilesGetsTheSamePicturesOrItsOwnError)
{
    CPixelCounts counts(4, 3);
    // Each count follows its own formula, so swapped tables would show. Pixels run row by row: i =
    // 4 starts the second row, with 12 tests and 4007 nanoseconds.
    for (std::size_t i = 0; i < counts.leafsVisited.size(); ++i) {
        counts.leafsVisited[i] = static_cast<long long>(i % 5);
        counts.intersectionTests[i] = static_cast<long long>(3 * i);
        counts.nanoseconds[i] = static_cast<long long>(1000 * i + 7);
    }
    // The set that fails stands in the middle, so the third shows that writing goes on after an
    // error.
    const std::vector<CCountFiles> to{countFiles("a", CImageFormat::png), countFiles("missing/b", CImageFormat::png),
                                      countFiles("c", CImageFormat::ppm)};
    const std::vector<std::string> errors =
        writeCostFiles(to, counts, "fence 5, leaf 1, depth 2, 4x3", CCountScale::linear, {10, 50});
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "cannot write '" + to[1].leafsPicture + "': No such file or directory");
    EXPECT_EQ(errors[2], "");
    for (const char* word : {"leafs", "tests", "time"}) {
        SCOPED_TRACE(word);
        CImage png;
        ASSERT_TRUE(readPng(file(std::string("a-") + word + ".png"), png));
        const std::string rgb(png.rgb.begin(), png.rgb.end());
        // A plain comparison inside EXPECT_TRUE keeps raw pixel bytes out of the failure message.
        EXPECT_TRUE(ppmPixels(contents(file(std::string("c-") + word + ".ppm")), png) == rgb);
        EXPECT_EQ(contents(file(std::string("c-") + word + ".csv")), contents(file(std::string("a-") + word + ".csv")));
    }
    EXPECT_EQ(contents(file("a-tests.csv")), "0,3,6,9\n12,15,18,21\n24,27,30,33\n");
    EXPECT_EQ(contents(file("a-time.csv")), "7,1007,2007,3007\n4007,5007,6007,7007\n8007,9007,10007,11007\n")
        << "nanoseconds per pixel";
}

// Sets of files that name no time (the report's, the difference's) get none.
TEST_F(CSettingPicturesTest, SetsThatNameNoTimeGetNone)
{
    CPixelCounts counts(4, 3);
    CCountFiles files = countFiles("n", CImageFormat::png);
    files.timePicture.clear();
    files.timeCounts.clear();
    EXPECT_EQ(writeCostFiles({files}, counts, "fence 5, leaf 1, depth 2, 4x3", CCountScale::linear),
              std::vector<std::string>{""});
    // This file shows that the set was written at all; without it the two absences below would
    // prove nothing.
    EXPECT_TRUE(std::filesystem::exists(file("n-tests.png")));
    EXPECT_FALSE(std::filesystem::exists(file("n-time.png")));
    EXPECT_FALSE(std::filesystem::exists(file("n-time.csv")));
}

// A time per pixel reads as a time: nanoseconds, microseconds, milliseconds, seconds.
TEST(DurationTextTest, ATimeReadsInItsUnit)
{
    // Three digits are kept from a microsecond up, and the values sit near the unit changes:
    // 999499 is 999.499 microseconds, which still rounds to 999.
    const std::pair<long long, const char*> cases[] = {
        {0, "0 ns"},          {999, "999 ns"},         {1000, "1.00 \u00b5s"}, {12500, "12.5 \u00b5s"},
        {999499, "999 \u00b5s"}, {3200000, "3.20 ms"}, {1500000000, "1.50 s"},
    };
    for (const auto& [nanoseconds, text] : cases)
        EXPECT_EQ(durationText(nanoseconds), text) << nanoseconds;
}

}  // namespace
