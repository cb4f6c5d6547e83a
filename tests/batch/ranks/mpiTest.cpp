// RayTracerBatch started by mpirun: the same output as one process, and a run
// that ends, with nothing written, when a rank dies.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/childProcess.h"
#include "support/memoryHeavyLock.h"
#include "support/mpirunChild.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;

namespace {

// The fields of a table row (blank-separated, aligned) or of a CSV line, where
// an empty field counts.
std::vector<std::string> split(const std::string& line, char separator)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, separator);)
        if (!field.empty() || separator != ' ')
            fields.push_back(field);
    if (separator != ' ' && !line.empty() && line.back() == separator)
        fields.emplace_back();
    return fields;
}

// The columns that say how long a setting took and on what: they may differ.
const std::set<std::string> timingColumns = {"buildMs",      "frameMs",      "frameMin",     "frameMax",
                                             "Mrays/s",      "ranks",        "threads",      "build_ms",
                                             "frame_ms",     "mrays_per_s",  "frame_min_ms", "frame_max_ms",
                                             "build_min_ms", "build_max_ms", "counted_frame_ms"};

// A table or CSV text without its timing columns, as rows of fields; a row
// that is not as wide as the header (a failed setting in the table) whole.
std::vector<std::vector<std::string>> withoutTiming(const std::string& text, char separator)
{
    const std::vector<std::string> rows = textLines(text);
    std::vector<std::vector<std::string>> kept;
    if (rows.empty())
        return kept;
    const std::vector<std::string> header = split(rows[0], separator);
    for (const std::string& row : rows) {
        const std::vector<std::string> fields = split(row, separator);
        if (fields.size() != header.size()) {
            kept.push_back({row});
            continue;
        }
        std::vector<std::string> rest;
        for (std::size_t c = 0; c < fields.size(); ++c)
            if (timingColumns.count(header[c]) == 0)
                rest.push_back(fields[c]);
        kept.push_back(rest);
    }
    return kept;
}

// The output of one setting without its last line, the timing line.
std::string withoutTimingLine(const std::string& text)
{
    const std::size_t last = text.rfind("\nTree build ");
    return last == std::string::npos ? text : text.substr(0, last + 1);
}

// Ranks of mpirun's job, found among its children by the rank number mpirun gives them.
pid_t rankProcess(pid_t mpirun, int rank)
{
    const std::string wanted = "OMPI_COMM_WORLD_RANK=" + std::to_string(rank);
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string statLine;
        std::getline(stat, statLine);
        const std::size_t close = statLine.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream after(statLine.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        after >> state >> parent;
        if (parent != mpirun)
            continue;
        std::ifstream environ(entry.path() / "environ", std::ios::binary);
        for (std::string variable; std::getline(environ, variable, '\0');)
            if (variable == wanted)
                return pid_t(std::stol(name));
    }
    return 0;
}

class BatchMpiTest : public CScratchDirectoryTest {
protected:
    void SetUp() override
    {
#ifndef MPIRUN_PATH
        GTEST_SKIP() << "RayTracerBatch is built without MPI (no libopenmpi-dev found): nothing to run under mpirun";
#else
        CScratchDirectoryTest::SetUp();
#endif
    }

    static CChildOptions options()
    {
        CChildOptions options;
        options.unset = {"DISPLAY"};
        prepareMpirunChild(options);
        return options;
    }

    static CToolRun single(const std::vector<std::string>& arguments)
    {
        return runToEnd(RAYTRACERBATCH_PATH, arguments, options(), CTimeout(240000));
    }

#ifdef MPIRUN_PATH
    static CToolRun underMpirun(int ranks, const std::vector<std::string>& arguments)
    {
        return runToEnd(MPIRUN_PATH, mpirunArguments(ranks, RAYTRACERBATCH_PATH, arguments), options(),
                        CTimeout(240000));
    }
#endif
};

struct CMpiCase {
    const char* name;
    std::vector<std::string> arguments;  // without the output files
    bool sweep;
    bool heavy;     // skipped in the sanitizer build
    bool pictures;  // cost, tree and report pictures too, which take longer to draw than to trace here
};

const CMpiCase mpiCases[] = {
    // Three fence sizes, two leaf sizes, two depths; shallow trees cost the most per ray.
    {"Sweep", {"--size", "160x90", "--fence", "10,500,2000", "--leaf", "1,8", "--depth", "4,20"}, true, true, false},
    // The same kinds of setting, few and cheap enough for the sanitizer build.
    {"SmallSweep", {"--size", "48x27", "--fence", "10,200", "--leaf", "1,8", "--depth", "4"}, true, false, true},
    // One frame large enough to be cut into bands for every rank.
    {"FullHdFrame", {"--size", "1920x1080", "--fence", "200", "--leaf", "3", "--depth", "12"}, false, true, false},
    // The other scenes under both rules, each depth chosen from its count, in a sweep and in one frame.
    {"ScenesAndRules",
     {"--size", "48x27", "--scene", "scatter,clusters", "--count", "200", "--split", "midpoint,sah", "--depth", "auto"},
     true, false, true},
    {"SahFrame", {"--size", "320x180", "--scene", "clusters", "--count", "2000", "--split", "sah", "--depth", "auto"},
     false, false, true},
    // Fewer rows than ranks: some ranks get nothing to do.
    {"ThreeRows", {"--size", "50x3", "--frames", "2"}, false, false, true},
};

struct CRanksThreads {
    int ranks;
    int threads;
};

void PrintTo(const CMpiCase& c, std::ostream* out) { *out << c.name; }
void PrintTo(const CRanksThreads& shape, std::ostream* out)
{
    *out << shape.ranks << " ranks x " << shape.threads << " threads";
}

class CMpiEquality : public BatchMpiTest,
                     public testing::WithParamInterface<std::tuple<CMpiCase, CRanksThreads>> {};

TEST_P(CMpiEquality, OutputEqualsOneProcessesButForTiming)
{
#ifdef MPIRUN_PATH
    const CMpiCase& c = std::get<0>(GetParam());
    const CRanksThreads shape = std::get<1>(GetParam());
#ifdef CORVEL_SANITIZE
    if (c.heavy)
        GTEST_SKIP() << "a 1920x1080 frame or a sweep over 2000 panels takes a minute under the sanitizers, "
                        "four times over; the small cases cover the same paths";
#endif
    // Each run writes everything it can into a directory of its own, under the same names.
    auto withFiles = [&](const std::string& run) {
        fs::create_directory(directory / run);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--png", file(run + "/image.png")});
        if (c.pictures)
            arguments.insert(arguments.end(), {"--cost-image", file(run + "/cost"), "--tree-image", file(run + "/tree.png")});
        if (c.sweep)
            arguments.insert(arguments.end(), {"--csv", file(run + "/table.csv")});
        if (c.sweep && c.pictures)
            arguments.insert(arguments.end(), {"--report", file(run + "/report")});
        return arguments;
    };
    std::vector<std::string> oneProcess = withFiles("one");
    oneProcess.insert(oneProcess.end(), {"--threads", "2"});
    std::vector<std::string> ranked = withFiles("ranks");
    ranked.insert(ranked.end(), {"--threads", std::to_string(shape.threads)});

    const CToolRun reference = single(oneProcess);
    const CToolRun distributed = underMpirun(shape.ranks, ranked);
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_EQ(distributed.status, 0) << distributed.err;

    if (c.sweep) {
        EXPECT_EQ(withoutTiming(distributed.out, ' '), withoutTiming(reference.out, ' '));
        EXPECT_EQ(withoutTiming(contents(file("ranks/table.csv")), ','),
                  withoutTiming(contents(file("one/table.csv")), ','));
        EXPECT_EQ(textLines(contents(file("ranks/table.csv"))).size(), textLines(reference.out).size());
    } else {
        EXPECT_EQ(withoutTimingLine(distributed.out), withoutTimingLine(reference.out));
        // The ranks that had rows to trace, and the threads of each.
        const std::size_t on = distributed.out.rfind(" on ");
        ASSERT_NE(on, std::string::npos) << distributed.out;
        const int ranks = std::stoi(distributed.out.substr(on + 4));
        EXPECT_GE(ranks, 1);
        EXPECT_LE(ranks, shape.ranks);
        const std::string threads = " x " + std::to_string(shape.threads) + " thread";
        EXPECT_NE(distributed.out.find(threads, on), std::string::npos) << distributed.out;
    }
    // What was written, each file named in its own run's directory.
    std::string written = distributed.err;
    const std::string ranksDirectory = file("ranks/");
    for (std::size_t at = written.find(ranksDirectory); at != std::string::npos; at = written.find(ranksDirectory, at))
        written.replace(at, ranksDirectory.size(), file("one/"));
    EXPECT_EQ(written, reference.err);

    // Every picture and its counts byte for byte; the table, the report page
    // and plot that show its times, and the time per pixel hold timings.
    const std::set<std::string> timed = {"table.csv", "report/index.html", "report/plot.png"};
    const auto isTimed = [&](const std::string& name) {
        return timed.count(name) != 0 || name.find("-time.") != std::string::npos;
    };
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(directory / "one"))
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), directory / "one").string());
    EXPECT_GE(files.size(), c.pictures ? (c.sweep ? 40u : 6u) : 1u);
    for (const std::string& name : files) {
        ASSERT_TRUE(fs::exists(directory / "ranks" / name)) << name << " is missing";
        if (isTimed(name))
            continue;
        EXPECT_TRUE(contents(directory / "ranks" / name) == contents(directory / "one" / name)) << name << " differs";
    }
#endif
}

std::string equalityName(const testing::TestParamInfo<std::tuple<CMpiCase, CRanksThreads>>& info)
{
    const CRanksThreads shape = std::get<1>(info.param);
    return std::string(std::get<0>(info.param).name) + "_" + std::to_string(shape.ranks) + "Ranks" +
           std::to_string(shape.threads) + "Threads";
}

INSTANTIATE_TEST_SUITE_P(Mpirun, CMpiEquality,
                         testing::Combine(testing::ValuesIn(mpiCases),
                                          testing::Values(CRanksThreads{1, 1}, CRanksThreads{2, 1},
                                                          CRanksThreads{4, 1}, CRanksThreads{2, 3})),
                         equalityName);

// Which rank is killed while a sweep runs.
class CKilledRank : public BatchMpiTest, public testing::WithParamInterface<int> {};

TEST_P(CKilledRank, EndsTheRunWithNothingWritten)
{
#ifdef MPIRUN_PATH
    // Minutes of frames unless something ends it first.
    const std::vector<std::string> arguments = {"--size", "640x360", "--depth", "2,3", "--frames", "5000",
                                                "--threads", "1", "--csv", file("table.csv"),
                                                "--png", file("last.png")};
    CChildProcess mpirun(MPIRUN_PATH, mpirunArguments(2, RAYTRACERBATCH_PATH, arguments), options());
    ASSERT_TRUE(mpirun.waitForText("leafVisits", CTimeout(60000))) << mpirun.errors();  // the table header

    pid_t victim = 0;
    for (int attempt = 0; attempt < 100 && victim == 0; ++attempt) {
        victim = rankProcess(mpirun.pid(), GetParam());
        if (victim == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_NE(victim, 0) << "no rank " << GetParam() << " among mpirun's children";
    ASSERT_EQ(kill(victim, SIGKILL), 0);

    const auto killed = std::chrono::steady_clock::now();
    ASSERT_TRUE(mpirun.waitForExit(CTimeout(60000))) << "mpirun still runs after a rank died";
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(30));
    EXPECT_FALSE(mpirun.status().exited && mpirun.status().code == 0) << mpirun.status();
    EXPECT_EQ(entries(), std::vector<std::string>{}) << "a file was written";
#endif
}

INSTANTIATE_TEST_SUITE_P(Mpirun, CKilledRank, testing::Values(0, 1),
                         [](const testing::TestParamInfo<int>& info) { return "Rank" + std::to_string(info.param); });

TEST_F(BatchMpiTest, BadOptionsAreReportedOnceWithTheSameStatus)
{
#ifdef MPIRUN_PATH
    const CToolRun reference = single({"--size", "0x5"});
    const CToolRun distributed = underMpirun(3, {"--size", "0x5"});
    EXPECT_EQ(reference.status, 2);
    EXPECT_EQ(distributed.status, 2);
    // mpirun adds its own notice of the failed job after the tool's one line.
    EXPECT_EQ(distributed.err.substr(0, reference.err.size()), reference.err);
    EXPECT_EQ(distributed.err.find(reference.err, 1), std::string::npos) << distributed.err;
#endif
}

// Each rank reads a model itself: the job traces what one process traces, and
// a rank that cannot read the file (here, one started in another folder)
// fails the job with its one line and writes nothing.
TEST_F(BatchMpiTest, EachRankReadsTheModelAndOneThatCannotFailsTheJob)
{
#ifdef MPIRUN_PATH
    const std::string model = file("model.obj");
    std::ofstream(model) << "v 0 0 0\nv 4 0 0\nv 0 4 0\nv 0 0 4\nf 1 2 3\nf 1 3 4\nf 1 4 2\nf 2 4 3\n";
    const CToolRun reference = single({"--scene", model, "--size", "40x30", "--frames", "1", "--csv", file("one.csv")});
    const CToolRun distributed =
        underMpirun(2, {"--scene", model, "--size", "40x30", "--frames", "1", "--csv", file("two.csv")});
    ASSERT_EQ(reference.status, 0) << reference.err;
    ASSERT_EQ(distributed.status, 0) << distributed.err;
    // The first nine columns, up to the times: the tree's and the frame's counts.
    const auto counts = [](const std::string& csv) {
        std::istringstream lines(csv);
        std::string header, row, field;
        std::getline(lines, header);
        std::getline(lines, row);
        std::istringstream fields(row);
        std::vector<std::string> first;
        while (first.size() < 9 && std::getline(fields, field, ','))
            first.push_back(field);
        return first;
    };
    EXPECT_EQ(counts(contents(file("two.csv"))), counts(contents(file("one.csv"))));

    fs::create_directory(file("other"));
    std::vector<std::string> arguments = {"--oversubscribe", "-np", "1", "--wdir", directory.string(),
                                          RAYTRACERBATCH_PATH, "--scene", "model.obj", "-o", "out.png", ":",
                                          "-np", "1", "--wdir", file("other"), RAYTRACERBATCH_PATH, "--scene",
                                          "model.obj", "-o", "out.png"};
    const CToolRun split = runToEnd(MPIRUN_PATH, arguments, options(), CTimeout(240000));
    EXPECT_EQ(split.status, 2);
    EXPECT_EQ(split.err.rfind("RayTracerBatch: --scene: model 'model.obj': No such file or directory (rank 1)\n", 0),
              0u)
        << split.err;
    EXPECT_FALSE(fs::exists(file("out.png")));
    EXPECT_FALSE(fs::exists(file("other/out.png")));
#endif
}

#ifndef CORVEL_SANITIZE
// Two panels split a thousand deep pass the leaf budget after some seconds and
// 3 GB on each rank that builds the tree: one such test, in the normal builds,
// as a test machine runs other tests of trees at their budget beside it.
TEST_F(BatchMpiTest, ATreeTooLargeFailsTheRowOfASweepAsInOneProcess)
{
#ifdef MPIRUN_PATH
    const CMemoryHeavyLock memory;
    // One row is one band: rank 0 alone builds, so that the run takes no more
    // memory than one process; rank 1 waits and must still be stopped.
    auto arguments = [&](const std::string& csv) {
        return std::vector<std::string>{"--size", "30x1", "--fence", "1", "--leaf", "5,-1", "--depth",
                                        "1000", "--threads", "1", "--csv", file(csv)};
    };
    const CToolRun reference = single(arguments("one.csv"));
    ASSERT_EQ(reference.status, 1) << reference.err;
    ASSERT_NE(reference.out.find("failed: BSP tree too large"), std::string::npos) << reference.out;
    const CToolRun distributed = underMpirun(2, arguments("ranks.csv"));
    EXPECT_EQ(distributed.status, 1);
    EXPECT_EQ(withoutTiming(distributed.out, ' '), withoutTiming(reference.out, ' ')) << distributed.err;
    EXPECT_EQ(withoutTiming(contents(file("ranks.csv")), ','), withoutTiming(contents(file("one.csv")), ','));
#endif
}

#endif

}  // namespace
