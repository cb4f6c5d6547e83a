// The progress line of RayTracerBatch: on a terminal only, on the error stream
// only, and gone when each frame is done.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/childProcess.h"
#include "support/regexMatch.h"
#include "support/scratchDirectoryTest.h"

namespace {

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
