#include "batch/run/keptCounts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "support/scratchDirectoryTest.h"

namespace fs = std::filesystem;

namespace {

class CKeptCountsTest : public CScratchDirectoryTest {};

// A frame whose counts reach `largest`, each pixel its own.
CPixelCounts frameUpTo(int width, int height, long long largest)
{
    CPixelCounts counts(width, height);
    for (std::size_t i = 0; i < counts.leafsVisited.size(); ++i) {
        counts.leafsVisited[i] = (largest / 7) * (static_cast<long long>(i) % 7);
        counts.intersectionTests[i] = std::max(0LL, largest - static_cast<long long>(i % 1000));
    }
    return counts;
}

// Frames of every count width come back as they were, in any order, and
// leave no file behind while kept.
TEST_F(CKeptCountsTest, FramesComeBackWholeAndLeaveNoFile)
{
    const struct {
        int width;
        int height;
        long long largest;
    } frames[] = {
        {3, 2, 65535},              // two bytes a count
        {200, 400, 65536},          // four, and more than one piece of the file's writes
        {5, 1, 4294967295LL},       // still four
        {4, 3, 4294967296LL},       // eight
        {2, 2, LLONG_MAX},
        {1, 1, 0},
    };
    CKeptCounts kept(directory.string());
    for (const auto& f : frames)
        ASSERT_EQ(kept.keep(frameUpTo(f.width, f.height, f.largest), f.largest), "");
    EXPECT_EQ(entries(), std::vector<std::string>{});
    for (std::size_t n = std::size(frames); n-- > 0;) {
        SCOPED_TRACE(n);
        CPixelCounts back;
        ASSERT_EQ(kept.fetch(n, back), "");
        const CPixelCounts expected = frameUpTo(frames[n].width, frames[n].height, frames[n].largest);
        EXPECT_EQ(back.width, expected.width);
        EXPECT_EQ(back.height, expected.height);
        EXPECT_EQ(back.leafsVisited, expected.leafsVisited);
        EXPECT_EQ(back.intersectionTests, expected.intersectionTests);
    }
}

// A folder that takes no new file (outputs that are devices or links where
// the run may not write) leaves the counts to the scratch folder, which keeps
// no file either; only when neither takes one is the reason given.
TEST_F(CKeptCountsTest, AFolderThatTakesNoFileLeavesTheCountsToTheScratchFolder)
{
    const char* const earlier = std::getenv("TMPDIR");
    const std::string restore = earlier != nullptr ? earlier : "";
    fs::create_directory(directory / "scratch");
    ASSERT_EQ(setenv("TMPDIR", file("scratch").c_str(), 1), 0);
    {
        CKeptCounts kept(file("missing"));
        ASSERT_EQ(kept.keep(frameUpTo(2, 2, 9), 9), "");
        EXPECT_EQ(entries(), std::vector<std::string>{"scratch"});
        EXPECT_TRUE(fs::is_empty(directory / "scratch"));
        CPixelCounts back;
        ASSERT_EQ(kept.fetch(0, back), "");
        EXPECT_EQ(back.intersectionTests, frameUpTo(2, 2, 9).intersectionTests);
    }
    ASSERT_EQ(setenv("TMPDIR", file("no scratch").c_str(), 1), 0);
    {
        CKeptCounts kept(file("missing"));
        EXPECT_EQ(kept.keep(frameUpTo(2, 2, 9), 9),
                  "cannot keep the counts that wait for the sweep's colour range: No such file or directory");
    }
    if (earlier != nullptr)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

}  // namespace
