// Runs the built RayTracerBatch as a process, without any X display.

#include <sched.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/commandLine.h"
#include "scenes/fenceScene.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "support/ownCpus.h"
#include "support/childProcess.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"
#include "support/pngRead.h"
#include "support/ppmRead.h"

namespace fs = std::filesystem;

namespace {

const std::string frameReport =
    "\n\nRendering complete\n"
    "NumShadeRays = 60000, numShadowTestRays = 27422, numIntersectionTests = 1243525, numLeafsVisited = 257361\n";
const std::string treeLines =
    "Building BSP tree with 501 objects\n"
    "Done. Tree contains 544 leaves, with an average of 3.94118 objects per leaf.\n";
// What the batch tool prints before its second frame: the default three
// builds, each reported as the window reports a build, and the first frame.
const std::string firstFrameText = treeLines + treeLines + treeLines + frameReport;

// MatchesRegex must match the whole text, so the pattern also shows that exactly one line follows
// the reports.
const char* const timingPattern = "Tree build [0-9.]+ ms, frame [0-9.]+ ms, [0-9.]+ Mrays/s\n";

using CRun = CToolRun;

// The non-empty fields of a line, each without a trailing `drop` character.
std::vector<std::string> fields(const std::string& line, char separator = ' ', char drop = '\0')
{
    std::vector<std::string> result;
    std::istringstream in(line);
    // Aligned columns have runs of blanks between them, which give empty fields here and are
    // skipped. In a CSV line the same rule drops empty cells and moves later ones forward, so an
    // index into the result counts filled cells only.
    for (std::string field; std::getline(in, field, separator);) {
        // The character is dropped before the test for emptiness, so a field holding nothing else
        // disappears too. With a comma to drop, "60000," becomes "60000".
        if (drop != '\0' && !field.empty() && field.back() == drop)
            field.pop_back();
        if (!field.empty())
            result.push_back(field);
    }
    return result;
}

class BatchProcessTest : public CScratchDirectoryTest {
protected:
    // Runs the tool with DISPLAY unset, and PATH replaced when path is given.
    CRun run(const std::vector<std::string>& arguments, const char* path = nullptr) const
    {
        CChildOptions options;
        options.unset = {"DISPLAY"};
        // Replacing PATH decides which helper programs the tool can find; the tool itself is
        // started by its full path.
        if (path != nullptr)
            options.environment["PATH"] = path;
        return runToEnd(RAYTRACERBATCH_PATH, arguments, options, CTimeout(300000));
    }

};

// Three builds and three frames by default, each build reported as the window
// reports a build and each frame as it reports an image.
TEST_F(BatchProcessTest, DefaultsPrintTheWindowsTextThenATimingLine)
{
    const CRun defaults = run({});
    EXPECT_EQ(defaults.status, 0);
    EXPECT_EQ(defaults.err, "");
    const std::string text = firstFrameText + frameReport + frameReport;
    ASSERT_EQ(defaults.out.compare(0, text.size(), text), 0) << defaults.out;
    EXPECT_THAT(defaults.out.substr(text.size()), testing::MatchesRegex(timingPattern));
}

// Each of the --frames builds says so, and each frame, with the same tree and
// counts every time.
TEST_F(BatchProcessTest, EachBuildAndEachFrameIsReportedAsTheWindowReportsThem)
{
    for (const int frames : {1, 3, 4}) {
        SCOPED_TRACE(std::to_string(frames) + " frames");
        const CRun run = this->run({"--frames", std::to_string(frames), "--size", "30x20", "--fence", "10"});
        EXPECT_EQ(run.status, 0);
        const std::vector<std::string> out = textLines(run.out);
        const std::size_t builds = std::size_t(frames) * 2;
        ASSERT_EQ(out.size(), builds + std::size_t(frames) * 4 + 1) << run.out;
        EXPECT_EQ(out[0], "Building BSP tree with 11 objects");
        for (std::size_t build = 1; build < std::size_t(frames); ++build)
            for (std::size_t line = 0; line < 2; ++line)
                EXPECT_EQ(out[2 * build + line], out[line]);
        for (std::size_t frame = 1; frame < std::size_t(frames); ++frame)
            for (std::size_t line = 0; line < 4; ++line)
                EXPECT_EQ(out[builds + 4 * frame + line], out[builds + line]);
        EXPECT_THAT(out.back() + "\n", testing::MatchesRegex(timingPattern));
    }
}

TEST_F(BatchProcessTest, TheImageFileInEitherFormatHoldsTheOffscreenImage)
{
    testing::internal::CaptureStdout();  // the tree messages
    const CFenceScene scene(500, 5, 20);
    testing::internal::GetCapturedStdout();
    const CRendering rendering = renderOffscreen(camera, scene.tracer, 300, 200, 1);

    const struct {
        const char* option;
        const char* name;
        bool (*read)(const std::string&, CImage&);
    } cases[] = {
        {"--png", "defaults.png", readPng},
        {"-o", "defaults.ppm", readPpm},
        {"--output", "defaults.PNG", readPng},
        {"--png", "always.ppm", readPng},  // --png writes a PNG under any name
    };
    std::vector<std::string> written;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CRun defaults = run({c.option, file(c.name)});
        ASSERT_EQ(defaults.status, 0) << defaults.err;
        EXPECT_EQ(defaults.err, "RayTracerBatch: wrote " + file(c.name) + " (300x200)\n");
        ASSERT_EQ(defaults.out.compare(0, firstFrameText.size(), firstFrameText), 0) << defaults.out;
        CImage decoded;
        ASSERT_TRUE(c.read(file(c.name), decoded));
        EXPECT_EQ(decoded.width, 300);
        EXPECT_EQ(decoded.height, 200);
        EXPECT_TRUE(decoded.rgb == rendering.image.rgb);
        written.push_back(c.name);
    }
    std::sort(written.begin(), written.end());
    EXPECT_EQ(entries(), written);
    EXPECT_EQ(contents(file("defaults.ppm")).compare(0, 15, "P6\n300 200\n255\n"), 0);
}

TEST_F(BatchProcessTest, VersionIsTheProjectsVersion)
{
    const CRun version = run({"--version"});
    EXPECT_EQ(version.status, 0);
    // CORVEL_VERSION has to be a string literal, as the compiler joins it with the text on either
    // side.
    EXPECT_EQ(version.out, "RayTracerBatch " CORVEL_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

// Without --threads the run takes the hardware threads it may run on: under
// taskset, those of its CPU list, as the CSV's threads column says.
TEST_F(BatchProcessTest, DefaultThreadsAreThoseTheProcessMayRunOn)
{
    const std::vector<int> cpus = ownCpus();
    ASSERT_FALSE(cpus.empty());
    for (const std::size_t count : {std::size_t(1), std::size_t(2), cpus.size()}) {
        if (count > cpus.size())
            continue;
        std::string list;
        for (std::size_t i = 0; i < count; ++i)
            list += (i == 0 ? "" : ",") + std::to_string(cpus[i]);
        SCOPED_TRACE("taskset -c " + list);
        CChildOptions options;
        options.unset = {"DISPLAY"};
        const CRun run = runToEnd("/usr/bin/taskset",
                                  {"-c", list, RAYTRACERBATCH_PATH, "--size", "30x20", "--fence", "10", "--leaf", "1,2",
                                   "--csv", "-"},
                                  options, CTimeout(300000));
        ASSERT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> csv = textLines(run.out);
        ASSERT_EQ(csv.size(), 3u) << run.out;
        for (std::size_t row = 1; row < csv.size(); ++row)
            EXPECT_EQ(fields(csv[row], ',').at(14), std::to_string(std::min<std::size_t>(count, 1024))) << csv[row];
    }
}

TEST_F(BatchProcessTest, ThreadCountChangesNeitherTheImageNorTheCounts)
{
    const CRun one = run({"--size", "97x61", "--threads", "1", "--png", file("one.png")});
    const CRun many = run({"--size", "97x61", "--threads", "15", "--png", file("many.png")});
    ASSERT_EQ(one.status, 0) << one.err;
    ASSERT_EQ(many.status, 0) << many.err;
    std::vector<std::string> oneLines = textLines(one.out);
    std::vector<std::string> manyLines = textLines(many.out);
    ASSERT_EQ(oneLines.size(), 19u);  // three builds, three frames, the timing
    oneLines.pop_back();  // the timing lines differ
    manyLines.pop_back();
    EXPECT_EQ(oneLines, manyLines);
    const std::string image = contents(file("one.png"));
    EXPECT_GT(image.size(), 100u);
    EXPECT_TRUE(image == contents(file("many.png")));
}

// The packet tracer (the default) and the reference loop print the same counts
// and write the same image, for one setting and along a sweep.
TEST_F(BatchProcessTest, ReferenceLoopGivesTheSameOutput)
{
    const std::vector<std::string> single = {"--size", "123x77", "--fence", "40", "--leaf", "3"};
    std::vector<std::string> packetArguments = single, referenceArguments = single;
    packetArguments.insert(packetArguments.end(), {"--png", file("packet.png")});
    referenceArguments.insert(referenceArguments.end(), {"--reference", "--png", file("reference.png")});
    const CRun packet = run(packetArguments);
    const CRun reference = run(referenceArguments);
    ASSERT_EQ(packet.status, 0) << packet.err;
    ASSERT_EQ(reference.status, 0) << reference.err;
    std::vector<std::string> packetLines = textLines(packet.out), referenceLines = textLines(reference.out);
    ASSERT_EQ(packetLines.size(), 19u) << packet.out;  // three builds, three frames, the timing
    packetLines.pop_back();  // the timing lines differ
    referenceLines.pop_back();
    EXPECT_EQ(packetLines, referenceLines);
    EXPECT_TRUE(contents(file("packet.png")) == contents(file("reference.png")));

    const std::vector<std::string> sweep = {"--size", "64x48", "--fence", "30", "--leaf", "-1,0,1,5,20", "--depth", "6"};
    std::vector<std::string> sweepReference = sweep;
    sweepReference.push_back("--reference");
    const std::vector<std::string> packetRows = textLines(run(sweep).out), referenceRows = textLines(run(sweepReference).out);
    ASSERT_EQ(packetRows.size(), 6u);
    ASSERT_EQ(referenceRows.size(), 6u);
    for (std::size_t row = 1; row < packetRows.size(); ++row) {
        // Setting, tree and the four counts; not the times.
        std::vector<std::string> a = fields(packetRows[row]), b = fields(referenceRows[row]);
        ASSERT_GE(a.size(), 9u);
        a.resize(9);
        b.resize(9);
        EXPECT_EQ(a, b);
    }
}

// On a terminal the table shows the columns that fit its width (COLUMNS when
// set, else the terminal's own), the setting's first; off a terminal, all.
TEST_F(BatchProcessTest, OnATerminalTheTableFitsItsWidth)
{
    const struct {
        bool terminal;
        const char* columns;  // COLUMNS, or nothing
        std::size_t widest;   // of a line of the table, at most
        std::size_t fewest;   // columns of the header, at least
    } cases[] = {
        {true, nullptr, 80, 8},   // the pseudo-terminal's 80 columns
        {true, "120", 120, 12},
        {true, "40", 40, 3},
        {true, "wide", 80, 8},     // not a number: the terminal's width
        {false, "40", 1000, 31},  // a pipe takes every column, whatever COLUMNS says
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.terminal << " " << (c.columns ? c.columns : "-"));
        CChildOptions options;
        options.unset = {"DISPLAY"};
        options.stdoutIsTerminal = c.terminal;
        if (c.columns != nullptr)
            options.environment["COLUMNS"] = c.columns;
        else
            options.unset.push_back("COLUMNS");
        const CRun sweep = runToEnd(RAYTRACERBATCH_PATH, {"--size", "30x20", "--leaf", "2,5", "--split", "midpoint,sah"},
                                    options, CTimeout(300000));
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        std::string out = sweep.out;
        out.erase(std::remove(out.begin(), out.end(), '\r'), out.end());
        const std::vector<std::string> table = textLines(out);
        ASSERT_EQ(table.size(), 5u) << out;
        for (const std::string& line : table)
            EXPECT_LE(line.size(), c.widest) << line;
        const std::vector<std::string> header = fields(table[0]);
        EXPECT_GE(header.size(), c.fewest) << table[0];
        EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 3),
                  (std::vector<std::string>{"panels", "leaf", "depth"}));
        for (std::size_t row = 1; row < table.size(); ++row)
            EXPECT_EQ(fields(table[row]).size(), header.size()) << table[row];
    }
}

// Models beside the built-in scenes: each row is named by its file's stem and
// counts its triangles, two files of one stem are told apart, a setting's
// files carry the name, and a file named alone may hold a comma.
TEST_F(BatchProcessTest, ModelsNameTheirRowsAndFilesByTheirStems)
{
    fs::create_directory(file("a"));
    fs::create_directory(file("b"));
    std::ofstream(file("a/m.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\nf 1 2 3\nf 1 3 4\n";
    std::ofstream(file("b/m.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    std::ofstream(file("c,d.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const CRun sweep = run({"--scene", "fence," + file("a/m.obj") + "," + file("b/m.obj"), "--fence", "20", "--size",
                            "40x30", "--frames", "1", "--csv", file("t.csv"), "--cost-image", file("cost")});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    const std::vector<std::string> rows = textLines(contents(file("t.csv")));
    ASSERT_EQ(rows.size(), 4u);
    // The count leads a row; the scene's name stands in a field of its own.
    const std::vector<std::pair<std::string, std::string>> expected = {{"20,", ",fence,"}, {"2,", ",m,"},
                                                                       {"1,", ",m-2,"}};
    for (std::size_t row = 0; row < expected.size(); ++row) {
        EXPECT_EQ(rows[row + 1].rfind(expected[row].first, 0), 0u) << rows[row + 1];
        EXPECT_NE(rows[row + 1].find(expected[row].second), std::string::npos) << rows[row + 1];
    }
    for (const char* name : {"cost-f20-l5-d20-leafs.png", "cost-m-t2-l5-d20-tests.png", "cost-m-2-t1-l5-d20-leafs.png"})
        EXPECT_TRUE(fs::exists(file(name))) << name;

    const CRun comma = run({"--scene", file("c,d.obj"), "--size", "40x30", "--frames", "1", "--csv", file("c.csv")});
    ASSERT_EQ(comma.status, 0) << comma.err;
    const std::vector<std::string> commaRows = textLines(contents(file("c.csv")));
    ASSERT_EQ(commaRows.size(), 2u);
    EXPECT_NE(commaRows[1].find(",\"c,d\","), std::string::npos) << commaRows[1];
}

// A run of models alone counts what each model holds: the report's settings
// name no count of the command line's.
TEST_F(BatchProcessTest, AModelsCountIsItsOwnInTheReport)
{
    std::ofstream(file("m.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const CRun report = run({"--scene", file("m.obj"), "--split", "midpoint,sah", "--size", "30x20", "--frames", "1",
                             "--uniform-rays", "100", "--report", file("r")});
    ASSERT_EQ(report.status, 0) << report.err;
    const std::string page = contents(file("r/index.html"));
    EXPECT_NE(page.find("<tr><td>triangles</td><td>each model&#39;s own</td></tr>"), std::string::npos);
}

// Assimp's own log reaches the error stream only when asked for.
TEST_F(BatchProcessTest, AssimpsLogIsShownOnlyWithModelLog)
{
    std::ofstream(file("m.obj")) << "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const std::vector<std::string> arguments = {"--scene", file("m.obj"), "--size", "30x20", "--frames", "1", "-q"};
    const CRun quiet = run(arguments);
    std::vector<std::string> logged = arguments;
    logged.push_back("--model-log");
    const CRun told = run(logged);
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    ASSERT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(quiet.err, "");
    EXPECT_NE(told.err.find("Info,  T0: Load " + file("m.obj")), std::string::npos) << told.err;
}

TEST_F(BatchProcessTest, SweepRowsEqualSingleRuns)
{
    const CRun sweep = run({"--leaf", "2,5", "--csv", file("sweep.csv")});
    ASSERT_EQ(sweep.status, 0) << sweep.err;
    // No progress off a terminal: only the file written.
    EXPECT_EQ(sweep.err, "RayTracerBatch: wrote " + file("sweep.csv") + "\n");
    const std::vector<std::string> table = textLines(sweep.out);
    ASSERT_EQ(table.size(), 3u) << sweep.out;
    EXPECT_EQ(fields(table[0]),
              (std::vector<std::string>{"panels", "leaf", "depth", "leaves", "objs/leaf", "shadeRays", "shadowRays",
                                        "isectTests", "leafVisits", "buildMs", "frameMs", "frameMin", "frameMax",
                                        "Mrays/s", "scene", "split", "nodes", "empty", "deepest", "refs",
                                        "min/med/max", "treeKB", "predVisits", "camVisits", "predTests", "camTests",
                                        "shdTests", "rflTests", "camHits", "shdHits", "rflHits", "uniVisits",
                                        "uniTests", "uniHitVisits", "uniHitTests"}));
    const std::vector<std::string> csv = textLines(contents(file("sweep.csv")));
    ASSERT_EQ(csv.size(), 3u);

    const char* const leafSizes[] = {"2", "5"};
    for (std::size_t row = 0; row < 2; ++row) {
        SCOPED_TRACE(leafSizes[row]);
        const CRun single = run({"--leaf", leafSizes[row], "--frames", "1"});
        ASSERT_EQ(single.status, 0);
        // "Done. Tree contains L leaves, with an average of A objects per leaf." and the counts line.
        const std::vector<std::string> singleLines = textLines(single.out);
        ASSERT_EQ(singleLines.size(), 7u);
        const std::vector<std::string> tree = fields(singleLines[1]);
        const std::vector<std::string> counts = fields(singleLines[5], ' ', ',');
        const std::vector<std::string> expected{"500",     leafSizes[row], "20",      tree[3],  tree[9],
                                                counts[2], counts[5],      counts[8], counts[11]};
        std::vector<std::string> tableRow = fields(table[row + 1]);
        std::vector<std::string> csvRow = fields(csv[row + 1], ',');
        ASSERT_EQ(tableRow.size(), 35u);
        ASSERT_EQ(csvRow.size(), 72u);  // without the empty failure and frame counted per pixel
        // The uniform lines close both, the table's four as the CSV's rounded.
        for (std::size_t k = 0; k < 4; ++k)
            EXPECT_NEAR(std::stod(tableRow.at(31 + k)), std::stod(csvRow.at(64 + k)), 0.005) << k;
        EXPECT_EQ(csvRow.at(68), "100000");
        EXPECT_EQ(csvRow.back(), "panels") << "what the first column counts";
        const std::string threads = std::to_string(ownCpus().size());  // the CPUs it may run on
        EXPECT_EQ(std::vector<std::string>(csvRow.begin() + 12, csvRow.begin() + 16),
                  (std::vector<std::string>{"300", "200", threads, "3"}));
        EXPECT_EQ(std::vector<std::string>(csvRow.begin() + 20, csvRow.begin() + 27),
                  (std::vector<std::string>{"fence", "1", "midpoint", "1", "80", "0.5", "0"}));
        // The tree's leaves again, as the tree message counts them, among its nodes.
        EXPECT_EQ(tableRow.at(14), "fence");
        EXPECT_EQ(tableRow.at(15), "midpoint");
        EXPECT_EQ(std::stoi(tableRow.at(16)), 2 * std::stoi(tree[3]) - 1);
        tableRow.resize(9);  // the timings differ from run to run
        csvRow.resize(9);
        EXPECT_EQ(tableRow, expected);
        EXPECT_EQ(csvRow, expected);
    }
}

// Each time is the median of its frames or builds between their fewest and
// most milliseconds; the frame that counts per pixel for the pictures is timed
// apart, and only when an output needs the counts.
TEST_F(BatchProcessTest, TimesAreMediansWithTheirSpreadAndTheCountedFrameApart)
{
    for (const bool pictures : {false, true}) {
        SCOPED_TRACE(pictures ? "with cost pictures" : "without pictures");
        std::vector<std::string> arguments = {"--size", "40x30", "--fence", "20", "--leaf", "1,5", "--frames", "4",
                                              "--csv", file("t.csv")};
        // --cost-image is the output here that needs counts per pixel, so it alone decides whether
        // the extra frame runs.
        if (pictures)
            arguments.insert(arguments.end(), {"--cost-image", file("c")});
        const CRun sweep = run(arguments);
        ASSERT_EQ(sweep.status, 0) << sweep.err;
        const std::vector<std::string> csv = textLines(contents(file("t.csv")));
        ASSERT_EQ(csv.size(), 3u);
        const std::vector<std::string> header = fields(csv[0], ',');
        // An unknown name gives header.size(), one past the last cell, so cells.at throws instead
        // of reading a wrong column.
        auto column = [&](const std::string& name) {
            return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
        };
        ASSERT_LT(column("counted_frame_ms"), header.size());
        for (std::size_t row = 1; row < csv.size(); ++row) {
            // Split by hand because fields() skips empty cells, which would move the later cells
            // away from their header names.
            std::vector<std::string> cells;
            std::istringstream in(csv[row]);
            for (std::string cell; std::getline(in, cell, ',');)
                cells.push_back(cell);
            // getline gives no last field after a trailing comma: "a,b," yields two cells.
            // Resizing to the header's width puts the missing empty cell back.
            cells.resize(header.size());
            auto number = [&](const std::string& name) { return std::stod(cells.at(column(name))); };
            EXPECT_LE(number("frame_min_ms"), number("frame_ms"));
            EXPECT_LE(number("frame_ms"), number("frame_max_ms"));
            EXPECT_LE(number("build_min_ms"), number("build_ms"));
            EXPECT_LE(number("build_ms"), number("build_max_ms"));
            // The cell must be filled exactly when pictures were asked for; without them it is
            // empty, not 0.
            EXPECT_EQ(cells.at(column("counted_frame_ms")).empty(), !pictures) << csv[row];
        }
    }
}

TEST_F(BatchProcessTest, RefusesBadOptionsBeforeRunningAnything)
{
    // Directories under the names of output files stand in the way. The second ends in .ppm so
    // that it passes the format check and is refused for being a directory.
    fs::create_directory(directory / "taken");
    fs::create_directory(directory / "taken.ppm");
    const std::string missing = file("missing/out.png");
    const std::string taken = file("taken");
    const std::string takenImage = file("taken.ppm");
    // The message is the whole of standard error apart from its final newline, so each case also
    // shows that only one complaint is printed. The number 4294967297 is 2^32 + 1, which would
    // become 1 if it were cut to 32 bits and so pass as valid.
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } cases[] = {
        {{"--frobnicate"}, "RayTracerBatch: unknown option '--frobnicate'"},
        {{"--fenec", "10"}, "RayTracerBatch: unknown option '--fenec'; did you mean '--fence'?"},
        {{"--thread=4"}, "RayTracerBatch: unknown option '--thread'; did you mean '--threads'?"},
        {{"-size", "30x20"}, "RayTracerBatch: unknown option '-size'; did you mean '--size'?"},
        {{"--outptu", "a.png"}, "RayTracerBatch: unknown option '--outptu'; did you mean '--output'?"},
        {{"10", "3", "8"}, "RayTracerBatch: unexpected argument '10'"},
        {{"--depth"}, "RayTracerBatch: --depth: missing value"},
        {{"--size", "300"}, "RayTracerBatch: --size: expected WxH, got '300'"},
        {{"--size=300x0"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '300x0'"},
        {{"--size=4294967297x1"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '4294967297x1'"},
        {{"--threads", "0"}, "RayTracerBatch: --threads: 0 is out of range (1 to 1024)"},
        {{"--threads", "4294967297"}, "RayTracerBatch: --threads: 4294967297 is out of range (1 to 1024)"},
        {{"--frames=-1"}, "RayTracerBatch: --frames: -1 is out of range (1 to 100000)"},
        {{"--frames=2x"}, "RayTracerBatch: --frames: expected an integer from 1 to 100000, got '2x'"},
        {{"--leaf", "12abc"},
         "RayTracerBatch: --leaf: expected an integer, a list like 1,2,5 or a range like 1:10 or 0:30:5, got '12abc'"},
        {{"--leaf", "2147483648"}, "RayTracerBatch: --leaf: 2147483648 is out of range (-2147483648 to 2147483647)"},
        {{"--depth", "-2147483649:0"},
         "RayTracerBatch: --depth: -2147483649 is out of range (-2147483648 to 2147483647)"},
        {{"--depth", "5:1"}, "RayTracerBatch: --depth: range 5:1 runs backwards"},
        {{"--depth", "0:30:-5"}, "RayTracerBatch: --depth: range 0:30:-5 needs a step of at least 1"},
        {{"--fence", "0"}, "RayTracerBatch: --fence: numFenceElements must be at least 1, got 0"},
        {{"--fence", "10,4194305"}, "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 4194305"},
        {{"--fence", "4294967297"}, "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 4294967297"},
        {{"-o", file("out.jpg")}, "RayTracerBatch: -o: cannot tell the image format of '" + file("out.jpg") +
                                      "': use a name ending in .png or .ppm"},
        {{"--output=" + file("out")}, "RayTracerBatch: --output: cannot tell the image format of '" + file("out") +
                                          "': use a name ending in .png or .ppm"},
        {{"--png", missing},
         "RayTracerBatch: --png: cannot write '" + missing + "': no directory '" + file("missing") + "'"},
        {{"-o", takenImage}, "RayTracerBatch: -o: cannot write '" + takenImage + "': it is a directory"},
        {{"--leaf=1,2", "--csv=" + taken}, "RayTracerBatch: --csv: cannot write '" + taken + "': it is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CRun refused = run(c.arguments);
        // Status 2 means refused options, while a run that started and could not write an output
        // ends with 1. The empty standard output shows that no tree was announced.
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, c.message + "\n");
        EXPECT_EQ(refused.out, "");
    }
    // No partial file and no temporary, neither beside the paths nor in the directory in the way.
    EXPECT_EQ(entries(), (std::vector<std::string>{"taken", "taken.ppm"}));
}

// Standard output is a pipe here, which the C library fills in blocks: each tree
// line and each table row must still arrive as soon as it is printed, while a
// long frame (every ray testing 20001 objects) is still being traced.
TEST_F(BatchProcessTest, LinesArriveAsPrintedWhileALongFrameRuns)
{
    const struct {
        std::vector<std::string> arguments;
        std::string expected;  // everything printed before the long frame ends
    } cases[] = {
        // One build: each of the --frames builds prints its lines.
        {{"--fence", "20000", "--depth", "0", "--threads", "1", "--frames", "1"},
         "Building BSP tree with 20001 objects\n"
         "Done. Tree contains 1 leaves, with an average of 20001 objects per leaf.\n"},
        {{"--fence", "20000", "--depth", "20,0", "--threads", "1"}, "  20000     5    20 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        CChildOptions options;
        options.captureStderr = false;
        CChildProcess tool(RAYTRACERBATCH_PATH, c.arguments, options);
        const bool arrived = tool.waitForOutput(
            [&](const std::string& out) {
                return out.find(c.expected) != std::string::npos && out.back() == '\n';
            },
            CTimeout(60000));
        EXPECT_TRUE(arrived) << "output so far: " << tool.output();
        EXPECT_TRUE(tool.running()) << "the long frame ended first; output: " << tool.output();
        EXPECT_EQ(tool.output().find("Rendering complete"), std::string::npos);
        EXPECT_EQ(textLines(tool.output()).size(), 2u) << tool.output();  // the tree lines, or header and first row
    }
}

TEST_F(BatchProcessTest, HelpPrintsTheUsageText)
{
    const CRun help = run({"--help"});
    EXPECT_EQ(help.status, 0);
    // The expected text comes from the same function the test is linked with, so the wording can
    // change without an edit here.
    EXPECT_EQ(help.out, batchUsage());
    EXPECT_EQ(help.err, "");
}

TEST_F(BatchProcessTest, PlotIsWrittenWithGnuplotAndSkippedWithoutIt)
{
    // The path is fixed because the first case below searches only /usr/bin and /bin.
    const fs::path gnuplot = "/usr/bin/gnuplot";
    if (!fs::exists(gnuplot))
        GTEST_SKIP() << "gnuplot is not installed";
    fs::create_directory(directory / "empty");
    // Kept in a named string, as the case table holds a pointer into it until the loop ends.
    const std::string emptyPath = file("empty");
    const struct {
        const char* path;
        const char* plot;
        std::string err;
    } cases[] = {
        {"/usr/bin:/bin", "with.png", "RayTracerBatch: wrote " + file("with.png") + "\n"},
        {emptyPath.c_str(), "without.png", "RayTracerBatch: --plot: gnuplot not found; no plot written\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const CRun plotted =
            run({"--size", "30x20", "--fence", "10", "--depth", "0:2", "--plot", file(c.plot)}, c.path);
        // A missing gnuplot is only reported: the sweep still counts as successful and prints its
        // header and the rows for depths 0, 1 and 2.
        EXPECT_EQ(plotted.status, 0);
        EXPECT_EQ(textLines(plotted.out).size(), 4u) << plotted.out;
        EXPECT_EQ(plotted.err, c.err);
    }
    // The list also shows that no plot data or script is left behind, with or without gnuplot.
    EXPECT_EQ(entries(), (std::vector<std::string>{"empty", "with.png"}));
    // These eight bytes are the PNG signature, so the file is more than an empty one with the
    // right name.
    EXPECT_EQ(contents(file("with.png")).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

TEST_F(BatchProcessTest, ASweepWritesTheReportWhenAnotherOutputFails)
{
    // /dev/full is written in place and refuses every byte.
    const CRun swept = run({"--size", "30x20", "--fence", "10", "--leaf", "2,5", "--csv", "/dev/full", "--report",
                            file("report")});
    // The run goes on after the failed table, but its status still tells the caller that an output
    // is missing.
    EXPECT_EQ(swept.status, 1);
    EXPECT_THAT(swept.err, testing::HasSubstr("RayTracerBatch: --csv: cannot write '/dev/full': No space left on "
                                              "device\n"));
    // The report's line must be the last one, so it was written after the failure of the CSV file
    // was reported.
    EXPECT_THAT(swept.err, testing::EndsWith("RayTracerBatch: wrote " + file("report") + "/index.html\n"));
    EXPECT_TRUE(fs::is_regular_file(directory / "report" / "index.html")) << swept.err;
}

}  // namespace
