/*
 * Pins the wording of progress lines for rows, builds and sweeps, the order in which a narrow line
 * gives up its parts, and the rounding of durations. The text functions get their counts and
 * seconds as arguments and are compared as whole strings, so these tests need no clock. Time left
 * is extrapolated from the work done so far and shows as ? while nothing is done. The last test
 * takes a CProgressLine through its begin and end calls, once disabled and once enabled, and looks
 * at the counters it hands out.
 */
#include "output/progressLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

// Time left is elapsed * (rows - done) / done: 1.5 * 810 / 270 = 4.5s. The percentage is cut, not
// rounded, so 1079 of 1080 stays at 99% and 100% means finished. An empty label or frame leaves no
// gap in the line.
TEST(ProgressTextTest, RowsPercentElapsedAndTimeLeft)
{
    const struct {
        const char* label;
        const char* frame;
        int done, rows;
        double elapsed;
        const char* text;
    } cases[] = {
        {"", "", 0, 1080, 0.04, "row 0/1080  0%  elapsed 0.0s  left ?"},
        {"", "", 270, 1080, 1.5, "row 270/1080  25%  elapsed 1.5s  left 4.5s"},
        {"", "frame 2/3", 1079, 1080, 59.0, "frame 2/3  row 1079/1080  99%  elapsed 59.0s  left 0.1s"},
        {"[3/9] fence 500 leaf 5 depth 20", "", 1, 200, 1.0,
         "[3/9] fence 500 leaf 5 depth 20  row 1/200  0%  elapsed 1.0s  left 3:19"},
        {"[1/2] fence 10 leaf 1 depth 0", "frame 1/5", 1, 3, 1800.0,
         "[1/2] fence 10 leaf 1 depth 0  frame 1/5  row 1/3  33%  elapsed 30:00  left 1:00:00"},
        {"", "", 16000, 16384, 100000.0, "row 16000/16384  97%  elapsed 27:46:40  left 40:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(progressText(c.label, c.frame, c.done, c.rows, c.elapsed), c.text);
    }
}

// A build counts its leaves against the first build's, when there was one.
TEST(ProgressTextTest, BuildsCountLeavesAgainstTheFirstBuilds)
{
    // An expected count of 0 means there is no first build to compare with, so the total and the
    // share are left out and the time left stays unknown. With one, 262144 of 1048576 is 25%, and
    // 1.0s gives 3.0s left. A count past the total is held at 100% and 0.0s.
    const struct {
        const char* build;
        long long leaves, expected;
        double elapsed;
        const char* text;
    } cases[] = {
        {"build 1/3", 0, 0, 0.5, "[1/2] fence 9 leaf 1 depth 20  build 1/3  leaves 0  elapsed 0.5s  left ?"},
        {"build 1/3", 878592, 0, 0.9, "[1/2] fence 9 leaf 1 depth 20  build 1/3  leaves 878592  elapsed 0.9s  left ?"},
        {"build 2/3", 262144, 1048576, 1.0,
         "[1/2] fence 9 leaf 1 depth 20  build 2/3  leaves 262144/1048576  25%  elapsed 1.0s  left 3.0s"},
        {"build 3/3", 0, 1048576, 0.2,
         "[1/2] fence 9 leaf 1 depth 20  build 3/3  leaves 0/1048576  0%  elapsed 0.2s  left ?"},
        // The counts of threads may pass the first build's before the last ones are made.
        {"build 2/2", 1100000, 1048576, 2.0,
         "[1/2] fence 9 leaf 1 depth 20  build 2/2  leaves 1100000/1048576  100%  elapsed 2.0s  left 0.0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buildProgressText("[1/2] fence 9 leaf 1 depth 20", c.build, c.leaves, c.expected, c.elapsed), c.text);
}

// The sweep's time left: the settings done took so long each, less the time
// the current one has run; never below nothing.
TEST(ProgressTextTest, TheSweepsTimeLeftComesFromTheSettingsDone)
{
    // With 3 of 9 settings done in 6.0s each took 2.0s, so the six others need 12.0s, less the
    // 1.5s already run: 10.5s. With 8 of 9 done the estimate is 1.0 - 5.0, which is held at 0.0s.
    const struct {
        int done, settings;
        double doneSeconds, since;
        const char* text;
    } cases[] = {
        {0, 9, 0.0, 3.0, "done 0/9  sweep left ?"},
        {1, 9, 2.0, 0.0, "done 1/9  sweep left 16.0s"},
        {3, 9, 6.0, 1.5, "done 3/9  sweep left 10.5s"},
        {8, 9, 8.0, 5.0, "done 8/9  sweep left 0.0s"},
        {9, 9, 9.0, 0.1, "done 9/9  sweep left 0.0s"},
        {10, 1000, 60.0, 0.0, "done 10/1000  sweep left 1:39:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sweepProgressText(c.done, c.settings, c.doneSeconds, c.since), c.text);
}

// A line too long for the terminal drops whole parts, the least needed
// first (elapsed, share, settings done, phase, the sweep's time left, the
// phase's), and only a label too long alone is cut.
TEST(ProgressTextTest, ALineTooLongForTheTerminalDropsItsLeastNeededPartsFirst)
{
    // The whole line is 111 characters, so width 111 keeps everything and 110 already costs the
    // elapsed time. At 82 the share and the settings done go too, which fits exactly; at 20 the
    // label alone is left and is cut.
    const std::vector<CProgressPart> parts =
        progressParts("[2/2] fence 500 leaf 5 depth 0", "done 1/2  sweep left 1.2s", "frame 2/3", "row", 238, 400,
                      true, 0.9);
    const struct {
        std::size_t width;
        const char* text;
    } cases[] = {
        {std::string::npos,
         "[2/2] fence 500 leaf 5 depth 0  done 1/2  sweep left 1.2s  frame 2/3  row 238/400  59%  elapsed 0.9s  left 0.6s"},
        {111, "[2/2] fence 500 leaf 5 depth 0  done 1/2  sweep left 1.2s  frame 2/3  row 238/400  59%  elapsed 0.9s  "
              "left 0.6s"},
        {110, "[2/2] fence 500 leaf 5 depth 0  done 1/2  sweep left 1.2s  frame 2/3  row 238/400  59%  left 0.6s"},
        {82, "[2/2] fence 500 leaf 5 depth 0  sweep left 1.2s  frame 2/3  row 238/400  left 0.6s"},
        {79, "[2/2] fence 500 leaf 5 depth 0  sweep left 1.2s  row 238/400  left 0.6s"},
        {69, "[2/2] fence 500 leaf 5 depth 0  row 238/400  left 0.6s"},
        {45, "[2/2] fence 500 leaf 5 depth 0  row 238/400"},
        {20, "[2/2] fence 500 leaf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fittedProgressLine(parts, c.width), c.text) << c.width;
        EXPECT_LE(fittedProgressLine(parts, c.width).size(), c.width);
    }
}

TEST(ProgressTextTest, DurationsRoundWithoutShowingSixtySeconds)
{
    const std::pair<double, const char*> cases[] = {
        {-0.2, "0.0s"}, {0.04, "0.0s"}, {9.96, "10.0s"}, {59.94, "59.9s"}, {59.96, "1:00"},
        {61.4, "1:01"}, {3599.4, "59:59"}, {3599.6, "1:00:00"}, {3661.0, "1:01:01"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(shortDuration(seconds), text) << seconds;
}

TEST(ProgressLineTest, DisabledItAsksTheRendererAndTheBuildToCountNothing)
{
    CProgressLine off(2, false);
    off.beginFrame(1, 1, 100);
    // A null counter is the signal to count nothing, so whoever gets it has to test it before use.
    // The begin and end calls are made in the same order whether the line is disabled or not.
    EXPECT_EQ(off.rowsDone(), nullptr);
    off.endFrame();
    off.beginBuild(1, 1, 0);
    EXPECT_EQ(off.leavesMade(), nullptr);
    off.endPhase();
    CProgressLine on(2, true, std::chrono::hours(1));
    on.beginFrame(1, 1, 100);
    EXPECT_NE(on.rowsDone(), nullptr);
    on.endFrame();
    on.beginBuild(1, 1, 0);
    EXPECT_NE(on.leavesMade(), nullptr);
    on.endPhase();
}

}  // namespace
