// The progress line of RayTracerBatch: on a terminal only, on the error stream
// only, and gone when each frame is done.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>
#include <string>
#include <vector>

#include "support/childProcess.h"
#include "support/regexMatch.h"
#include "support/scratchDirectoryTest.h"

namespace {

// A time as the progress line writes it, one group: "4.2s", "3:07", "1:15:34",
// or "?" while it cannot tell.
const std::string durationPattern = R"(([0-9]+\.[0-9]s|[0-9]+:[0-9][0-9]:[0-9][0-9]|[0-9]+:[0-9][0-9]|\?))";

class BatchProgressTest : public CScratchDirectoryTest {
protected:
    CChildProcess* start(const std::vector<std::string>& arguments, bool terminal, int columns = 200)
    {
        CChildOptions options;
        options.unset = {"DISPLAY"};
        options.stderrIsTerminal = terminal;
        options.terminalColumns = columns;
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
    // Each line names the setting and how far the sweep is, then the frame's rows or the build's leaves.
    const std::string duration = durationPattern;
    const std::string lead = R"(\[(1/2\] fence 500 leaf 5 depth 20  done 0/2|2/2\] fence 500 leaf 5 depth 0  done 1/2))"
                             "  sweep left " + duration + "  ";
    const std::string line = lead + "row ([0-9]+)/" + std::to_string(slowRows) + R"(  ([0-9]+)%  elapsed [0-9]+\.[0-9]s  left )" +
                             duration + "\033\\[K";
    const std::string buildLine = lead + R"(build  leaves [0-9]+  elapsed [0-9]+\.[0-9]s  left \?)" "\033\\[K";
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
        if (regexMatch(buildLine, segment, match))
            continue;  // a build of one, whose leaves no earlier build counted
        ASSERT_TRUE(regexMatch(line, segment, match)) << testing::PrintToString(segment);
        match.erase(match.begin() + 2);  // the sweep's time left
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

// A sweep whose trees take long enough to build for their lines: two
// millions panels on one thread, two builds each (and no uniform lines, whose
// tree is built once more).
const std::vector<std::string> slowBuilds{"--fence", "2000000", "--leaf", "1,5", "--frames", "2", "--threads", "1",
                                          "--size", "30x20", "--uniform-rays", "0"};

// Each build's line names its setting, the sweep's progress, which build of
// how many and the leaves made; the later build counts against the first's
// leaves, with its share and the time left; the second setting's lines say
// that one setting is done and how long the other will take.
TEST_F(BatchProgressTest, OnATerminalEachBuildAndTheSweepAreDrawn)
{
    CChildProcess* batch = start(slowBuilds, true);
    ASSERT_TRUE(batch->waitForExit(CTimeout(300000)));
    ASSERT_TRUE(batch->status().exited && batch->status().code == 0) << batch->status() << batch->errors();
    EXPECT_EQ(batch->output().find_first_of("\r\033"), std::string::npos);
    const std::string& err = batch->errors();
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(err.substr(err.size() - 4), "\r\033[K") << "erased at the end";
    const std::string duration = durationPattern;
    const std::string line = R"(\[([12])/2\] fence 2000000 leaf ([15]) depth 20  done ([01])/2  sweep left )" + duration +
                             R"(  build ([12])/2  leaves ([0-9]+)(/([0-9]+)  ([0-9]+)%)?  elapsed [0-9]+\.[0-9]s  left )" +
                             duration + "\033\\[K";
    // A frame's line of the sweep, with its rows.
    const std::string frameLine = R"(\[[12]/2\] fence 2000000 leaf [15] depth 20  done [01]/2  sweep left )" + duration +
                                  R"(  frame [12]/2  row [0-9]+/20  [0-9]+%  elapsed [0-9]+\.[0-9]s  left )" + duration +
                                  "\033\\[K";
    std::istringstream segments(err.substr(1));
    int laterBuilds = 0, secondSetting = 0;
    for (std::string segment; std::getline(segments, segment, '\r');) {
        if (segment == "\033[K")
            continue;  // erased
        std::vector<std::string> match;
        if (regexMatch(frameLine, segment, match))
            continue;
        ASSERT_TRUE(regexMatch(line, segment, match)) << testing::PrintToString(segment);
        EXPECT_EQ(match[1] == "1" ? "1" : "5", match[2]) << segment;
        EXPECT_EQ(std::stoi(match[3]), std::stoi(match[1]) - 1) << "settings done: " << segment;
        const bool later = match[5] == "2";
        EXPECT_EQ(!match[8].empty(), later) << "only a later build knows the leaves to expect: " << segment;
        if (later) {
            ++laterBuilds;
            EXPECT_GT(std::stoll(match[8]), 100000) << segment;
            EXPECT_EQ(std::stoi(match[9]), int(std::min(100LL, 100LL * std::stoll(match[6]) / std::stoll(match[8]))));
        }
        if (match[1] == "2") {
            ++secondSetting;
            EXPECT_NE(match[4], "?") << "one setting done gives the time left: " << segment;
        }
    }
    EXPECT_GE(laterBuilds, 1) << testing::PrintToString(err);
    EXPECT_GE(secondSetting, 1) << testing::PrintToString(err);
}

// On a terminal of 80 columns a line drops whole parts, the least needed
// first, and keeps the setting, the leaves made, the time left and the
// sweep's time left.
TEST_F(BatchProgressTest, OnANarrowTerminalALineDropsItsLeastNeededParts)
{
    CChildProcess* batch = start(slowBuilds, true, 80);
    ASSERT_TRUE(batch->waitForExit(CTimeout(300000)));
    ASSERT_TRUE(batch->status().exited && batch->status().code == 0) << batch->status() << batch->errors();
    const std::string& err = batch->errors();
    const std::string duration = durationPattern;
    // Every part whole, in its place, or left out; the setting, the count and its time left always there.
    const std::string line = R"(\[[12]/2\] fence 2000000 leaf [15] depth 20(  done [01]/2)?(  sweep left )" + duration +
                             R"()?(  (build|frame) [12]/2)?  (leaves [0-9]+(/[0-9]+)?|row [0-9]+/20)(  [0-9]+%)?)"
                             R"((  elapsed [0-9]+\.[0-9]s)?  left )" +
                             duration + "\033\\[K";
    std::istringstream segments(err.substr(1));
    int drawn = 0;
    for (std::string segment; std::getline(segments, segment, '\r');) {
        if (segment == "\033[K")
            continue;
        ++drawn;
        EXPECT_LE(segment.size(), 79u + 3u) << "within the terminal, with its erasing";
        std::vector<std::string> match;
        EXPECT_TRUE(regexMatch(line, segment, match)) << testing::PrintToString(segment);
    }
    EXPECT_GE(drawn, 2);
    EXPECT_EQ(err.find("elapsed"), std::string::npos) << "the least needed part goes first";
}

// Off a terminal nothing is drawn, for frames and builds alike.
TEST_F(BatchProgressTest, OffATerminalThereIsNoBuildLine)
{
    CChildProcess* batch = start(slowBuilds, false);
    ASSERT_TRUE(batch->waitForExit(CTimeout(300000)));
    ASSERT_TRUE(batch->status().exited && batch->status().code == 0) << batch->status() << batch->errors();
    EXPECT_EQ(batch->errors(), "");
    EXPECT_EQ(batch->output().find_first_of("\r\033"), std::string::npos);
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
