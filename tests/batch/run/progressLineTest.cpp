// The progress line of RayTracerBatch: on a terminal only, on the error stream
// only, and gone when each frame is done.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/progressLine.h"
#include "support/childProcess.h"
#include "support/regexMatch.h"
#include "support/scratchDirectoryTest.h"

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

class BatchProgressTest : public CScratchDirectoryTest {
protected:
    CChildProcess* start(const std::vector<std::string>& arguments, bool terminal)
    {
        CChildOptions options;
        options.unset = {"DISPLAY"};
        options.stderrIsTerminal = terminal;
        tool = std::make_unique<CChildProcess>(RAYTRACERBATCH_PATH, arguments, options);
        return tool.get();
    }

    std::unique_ptr<CChildProcess> tool;
};

#ifdef CORVEL_SANITIZE
const char* const slowSize = "300x200";  // a frame of a second or so even so
const int slowRows = 200;
#else
const char* const slowSize = "600x400";
const int slowRows = 400;
#endif

// A sweep whose second setting, a tree of one leaf, takes long enough per frame
// for the line to be drawn: with the reference pixel loop, the slower one.
std::vector<std::string> slowSweep(const std::string& image)
{
    return {"--depth", "20,0", "--threads", "1", "--frames", "1", "--size", slowSize, "--reference", "-o", image};
}

TEST_F(BatchProgressTest, OnATerminalTheLineIsDrawnOnTheErrorStreamAndErased)
{
    const std::string image = file("sweep.ppm");
    CChildProcess* batch = start(slowSweep(image), true);
    ASSERT_TRUE(batch->waitForExit(CTimeout(300000)));
    ASSERT_TRUE(batch->status().exited && batch->status().code == 0) << batch->status() << batch->errors();

    // Standard output is the table alone: no carriage returns, no escapes.
    EXPECT_EQ(batch->output().find_first_of("\r\033"), std::string::npos);
    EXPECT_EQ(countOccurrences(batch->output(), "\n"), 3);

    // Every drawing starts at the line's start and clears what an earlier one left.
    const std::string wrote = "RayTracerBatch: wrote " + image + " (" + slowSize + ")\n";
    const std::string& err = batch->errors();
    ASSERT_THAT(err, testing::EndsWith("\r\033[K" + wrote));
    const std::string drawings = err.substr(0, err.size() - wrote.size());
    // The first setting's frames may be long enough too (a sanitizer build); the second's always are.
    const std::string line = R"(\[(1/2\] fence 500 leaf 5 depth 20|2/2\] fence 500 leaf 5 depth 0)  row ([0-9]+)/)" +
                             std::to_string(slowRows) +
                             R"(  ([0-9]+)%  elapsed [0-9]+\.[0-9]s  left ([0-9]+\.[0-9]s|[0-9]+:[0-9][0-9]|\?))" +
                             "\033\\[K";
    std::istringstream segments(drawings.substr(1));
    int drawnForSecond = 0;
    std::string lastSetting;
    int lastRow = -1;
    for (std::string segment; std::getline(segments, segment, '\r');) {
        if (segment == "\033[K") {
            lastRow = -1;  // erased at the end of a frame
            continue;
        }
        std::vector<std::string> match;
        ASSERT_TRUE(regexMatch(line, segment, match)) << testing::PrintToString(segment);
        const int row = std::stoi(match[2]);
        EXPECT_GE(row, lastRow);
        EXPECT_EQ(std::stoi(match[3]), 100 * row / slowRows);
        // The settings come in order, each erased before the next is drawn.
        EXPECT_GE(match[1], lastSetting);
        if (!lastSetting.empty() && match[1] != lastSetting) {
            EXPECT_EQ(lastRow, -1) << "not erased before " << segment;
        }
        lastSetting = match[1];
        lastRow = row;
        drawnForSecond += lastSetting[0] == '2';
    }
    EXPECT_GE(drawnForSecond, 1) << testing::PrintToString(err);
    EXPECT_EQ(drawings.front(), '\r');
}

TEST_F(BatchProgressTest, OffATerminalThereIsNoLine)
{
    const std::string image = file("sweep.ppm");
    CChildProcess* batch = start(slowSweep(image), false);
    ASSERT_TRUE(batch->waitForExit(CTimeout(300000)));
    ASSERT_TRUE(batch->status().exited && batch->status().code == 0) << batch->status() << batch->errors();
    EXPECT_EQ(batch->errors(), "RayTracerBatch: wrote " + image + " (" + slowSize + ")\n");
    EXPECT_EQ(batch->output().find_first_of("\r\033"), std::string::npos);
}

}  // namespace
