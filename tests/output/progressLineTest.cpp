#include "output/progressLine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <utility>

namespace {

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

TEST(ProgressTextTest, DurationsRoundWithoutShowingSixtySeconds)
{
    const std::pair<double, const char*> cases[] = {
        {-0.2, "0.0s"}, {0.04, "0.0s"}, {9.96, "10.0s"}, {59.94, "59.9s"}, {59.96, "1:00"},
        {61.4, "1:01"}, {3599.4, "59:59"}, {3599.6, "1:00:00"}, {3661.0, "1:01:01"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(shortDuration(seconds), text) << seconds;
}

TEST(ProgressLineTest, DisabledItAsksTheRendererToCountNothing)
{
    CProgressLine off(2, false);
    off.beginFrame(1, 1, 100);
    EXPECT_EQ(off.rowsDone(), nullptr);
    off.endFrame();
    CProgressLine on(2, true, std::chrono::hours(1));
    on.beginFrame(1, 1, 100);
    EXPECT_NE(on.rowsDone(), nullptr);
    on.endFrame();
}

}  // namespace
