/*
 * Checks how the batch tool's command line becomes a CBatchSettings: which arguments are accepted,
 * what they store, and the exact text of a refusal. Option tests go through parse(), which puts a
 * program name in front and hands back parseBatchOptions' message, empty when the line is
 * accepted. An accepted line starts again from the defaults, so one settings object can be parsed
 * into repeatedly; a refused line leaves it as it was. Further tests call the pieces directly:
 * parseValueList, parseInteger, nearestName, the usage text, and the sweep that sweepSettings
 * builds from accepted settings.
 */
#include "batch/options/commandLine.h"

#include <sched.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/sweep.h"
#include "support/regexMatch.h"

namespace {

// Takes the arguments by value, so putting the program's name in front as argv[0] leaves the
// caller's list alone. The result is the refusal's message, which is why success is tested by
// comparing with an empty string.
std::string parse(std::vector<const char*> arguments, CBatchSettings& settings)
{
    arguments.insert(arguments.begin(), "RayTracerBatch");
    // The count includes the name just inserted. No null pointer follows the last argument, unlike
    // in main's argv, so the parser has to go by the count.
    return parseBatchOptions(int(arguments.size()), arguments.data(), settings);
}

// The command line as the report shows it: each argument as a shell would take it back.
TEST(BatchOptionsTest, KeepsTheCommandLineAsAShellWouldReadIt)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({"--leaf=1,2", "--csv", "a b.csv", "--report", "<b>&", "-o", "x.png"}, settings), "");
    // Quotes go around the arguments a shell would split or interpret: the one with a blank and
    // the one with <, > and &. The = and the comma in --leaf=1,2 need none.
    EXPECT_EQ(settings.commandLine, "RayTracerBatch --leaf=1,2 --csv 'a b.csv' --report '<b>&' -o x.png");
    // Bytes beyond ASCII are kept unchanged, inside quotes. The literal is in two pieces because a
    // hex escape takes all the hex digits that follow it: with \x9f directly before e.csv, the e
    // would be read as a third digit.
    ASSERT_EQ(parse({"--csv", "gr\xc3\xb6\xc3\x9f" "e.csv"}, settings), "");
    EXPECT_EQ(settings.commandLine, "RayTracerBatch --csv 'gr\xc3\xb6\xc3\x9f" "e.csv'");
}

// An empty command line is valid and gives a complete setting. Each of the three lists holds
// exactly one value, so the result is a single run and no sweep.
TEST(BatchOptionsTest, NoArgumentsGiveRayTracersDefaultsOnAllHardwareThreads)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({}, settings), "");
    EXPECT_EQ(settings.width, 300);
    EXPECT_EQ(settings.height, 200);
    EXPECT_EQ(settings.fenceSizes, std::vector<int>{500});
    EXPECT_EQ(settings.leafSizes, std::vector<int>{5});
    EXPECT_EQ(settings.depths, std::vector<int>{20});
    EXPECT_EQ(settings.frames, 3);
    // The expected default comes from the affinity mask of this process: pinned to 4 CPUs of a
    // 16-CPU machine, it must get 4 threads. The cap of 1024 is the largest number --threads
    // itself accepts.
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(settings.threads, std::min(CPU_COUNT(&own), 1024));  // the CPUs it may run on
    EXPECT_FALSE(settings.isSweep());
    EXPECT_FALSE(settings.help);
    EXPECT_FALSE(settings.reference);
}

// --uniform-rays takes one count from 0 (none) to 100000000, by default
// 100000; a later one replaces an earlier.
TEST(BatchOptionsTest, UniformRaysTakeOneCountFromNone)
{
    const struct {
        std::vector<const char*> arguments;
        long long rays;
    } cases[] = {
        {{}, 100000},
        {{"--uniform-rays", "0"}, 0},
        {{"--uniform-rays=250"}, 250},
        {{"--uniform-rays", "+7"}, 7},
        {{"--uniform-rays", "100000000"}, 100000000},
        {{"--uniform-rays", "5", "--uniform-rays", "9"}, 9},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        ASSERT_EQ(parse(c.arguments, settings), "");
        EXPECT_EQ(settings.uniformRays, c.rays);
    }
    // -1 and 100000001 lie one step outside the two ends of the range. 1,2 and 1:3 would be fine
    // for a sweep option such as --leaf, but this option takes a single count, in plain digits.
    for (const char* bad : {"-1", "100000001", "1,2", "1:3", "", "1e5", "ten"}) {
        CBatchSettings settings;
        // 42 is neither the default nor a number tried here, so finding it afterwards shows that
        // the refused line wrote nothing to this field.
        settings.uniformRays = 42;
        EXPECT_NE(parse({"--uniform-rays", bad}, settings), "") << bad;
        EXPECT_EQ(settings.uniformRays, 42) << bad;
    }
}

// The flag takes no value, so the --size right behind it must still be read as an option of its
// own; the width of 30 confirms it.
TEST(BatchOptionsTest, ReferenceSelectsTheReferencePixelLoop)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({"--reference", "--size", "30x20"}, settings), "");
    EXPECT_TRUE(settings.reference);
    EXPECT_EQ(settings.width, 30);
}

// One accepted command line and the settings it must give. Rows fill the fields by position, so a
// new field belongs at the end with a default, as imageOption and ppm have; put anywhere else it
// would shift the values of the existing rows.
struct CGoodCase {
    std::vector<const char*> arguments;
    int width, height;
    std::vector<int> fences, leaves, depths;
    int frames, threads;
    // The path expected in imagePath, whichever of -o, --output and --png gave it; empty when the
    // row asks for no picture.
    const char* png;
    bool sweep;
    // The option that gave the path, in the spelling used: -o and --output are told apart.
    const char* imageOption = "";
    bool ppm = false;
};

// Each row is parsed into fresh settings and compared field by field, so it also pins the defaults
// of the options it leaves out. A repeated option replaces the earlier one and does not add to it:
// --fence 4194304 followed by --fence 1 leaves {1}, which is no sweep. The picture options share
// one path in the same way, and the last of them wins.
TEST(BatchOptionsTest, AcceptsBothFormsListsRangesAndSigns)
{
    // Every row gives --threads, because its default depends on the machine. With -o and --output
    // the format follows the ending in either case, so a.PPM is PPM; --png means PNG by itself and
    // therefore takes /dev/stdout, which has no ending.
    const CGoodCase cases[] = {
        {{"--size", "1920x1080", "--threads", "4"}, 1920, 1080, {500}, {5}, {20}, 3, 4, "", false},
        {{"--size=1x1", "--threads=1", "--frames=5"}, 1, 1, {500}, {5}, {20}, 5, 1, "", false},
        {{"--fence", "10", "--leaf", "3", "--depth", "8", "--threads", "2"}, 300, 200, {10}, {3}, {8}, 3, 2, "", false},
        {{"--leaf", "1,2,5", "--threads", "2"}, 300, 200, {500}, {1, 2, 5}, {20}, 3, 2, "", true},
        {{"--depth=5:8", "--fence=1:2,7", "--threads=3"}, 300, 200, {1, 2, 7}, {5}, {5, 6, 7, 8}, 3, 3, "", true},
        // Negative tree values pass through as RayTracer passes them on.
        {{"--leaf", "-1", "--depth=-2:0", "--threads=1"}, 300, 200, {500}, {-1}, {-2, -1, 0}, 3, 1, "", true},
        {{"--png", "out/a.png", "--png=b.png", "--threads=1"}, 300, 200, {500}, {5}, {20}, 3, 1, "b.png", false, "--png"},
        {{"-o", "a.PPM", "--threads=1"}, 300, 200, {500}, {5}, {20}, 3, 1, "a.PPM", false, "-o", true},
        {{"--png=a.png", "--output", "dir.x/b.ppm", "--threads=1"}, 300, 200, {500}, {5}, {20}, 3, 1, "dir.x/b.ppm",
         false, "--output", true},
        {{"-o", "a.ppm", "--png", "/dev/stdout", "--threads=1"}, 300, 200, {500}, {5}, {20}, 3, 1, "/dev/stdout",
         false, "--png"},
        {{"--depth", "0:30:10", "--threads", "1"}, 300, 200, {500}, {5}, {0, 10, 20, 30}, 3, 1, "", true},
        {{"--fence", "4194304", "--fence", "1", "--threads=1"}, 300, 200, {1}, {5}, {20}, 3, 1, "", false},
    };
    for (const CGoodCase& c : cases) {
        // Reads the first two arguments, so a row needs at least two; a row with one would index
        // past the end of its vector.
        SCOPED_TRACE(std::string(c.arguments[0]) + " " + c.arguments[1]);
        CBatchSettings settings;
        ASSERT_EQ(parse(c.arguments, settings), "");
        EXPECT_EQ(settings.width, c.width);
        EXPECT_EQ(settings.height, c.height);
        EXPECT_EQ(settings.fenceSizes, c.fences);
        EXPECT_EQ(settings.leafSizes, c.leaves);
        EXPECT_EQ(settings.depths, c.depths);
        EXPECT_EQ(settings.frames, c.frames);
        EXPECT_EQ(settings.threads, c.threads);
        EXPECT_EQ(settings.imagePath, c.png);
        EXPECT_EQ(settings.imageOption, std::string(c.png).empty() ? "" : c.imageOption);
        EXPECT_EQ(settings.imageFormat, c.ppm ? CImageFormat::ppm : CImageFormat::png);
        // It takes just one list with several values to make a sweep: --leaf -1 with --depth=-2:0
        // gives 1 x 3 settings and is one.
        EXPECT_EQ(settings.isSweep(), c.sweep);
    }
}

// The picture options, and which of them make the frames count each pixel.
TEST(BatchOptionsTest, PictureOptions)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({}, settings), "");
    EXPECT_EQ(settings.costScale, CCountScale::logarithmic);
    EXPECT_EQ(settings.treeView, CTreeView::camera);
    EXPECT_FALSE(settings.needsPixelCounts());

    ASSERT_EQ(parse({"--cost-image", "c", "--cost-scale=linear", "--tree-view", "all"}, settings), "");
    EXPECT_EQ(settings.costImagePrefix, "c");
    EXPECT_EQ(settings.costScale, CCountScale::linear);
    EXPECT_EQ(settings.treeView, CTreeView::all);
    EXPECT_TRUE(settings.needsPixelCounts());

    // The same object is parsed into again. Had the prefix from the previous --cost-image
    // survived, needsPixelCounts() would still be true below.
    ASSERT_EQ(parse({"--tree-image=t.png", "--cost-scale", "logarithmic"}, settings), "");
    EXPECT_EQ(settings.treeImagePath, "t.png");
    EXPECT_EQ(settings.costScale, CCountScale::logarithmic);
    EXPECT_FALSE(settings.needsPixelCounts()) << "the tree picture needs no frame counts";

    // The first list spells out its type so that the loop can deduce a list of vectors; the second
    // is then converted to it. --leaf=1,2 accompanies --diff-image because that option is refused
    // unless there are exactly two settings.
    for (const std::vector<const char*>& arguments :
         {std::vector<const char*>{"--report", "r"}, {"--leaf=1,2", "--diff-image", "d"}}) {
        ASSERT_EQ(parse(arguments, settings), "");
        EXPECT_TRUE(settings.needsPixelCounts()) << arguments[0];
    }
}

// --fence 0 is refused when it stands alone, and here it comes before the flag. Help and version
// must therefore win over a bad value wherever they stand on the line, and the parse must report
// success.
TEST(BatchOptionsTest, HelpInEitherSpellingAndVersionSkipTheValueChecks)
{
    for (const char* flag : {"--help", "-h", "--version"}) {
        SCOPED_TRACE(flag);
        CBatchSettings settings;
        ASSERT_EQ(parse({"--fence", "0", flag}, settings), "");
        EXPECT_EQ(settings.help, std::string(flag) != "--version");
        EXPECT_EQ(settings.version, std::string(flag) == "--version");
    }
}

// Picks the lines that introduce an option out of the usage text and holds them to one layout. The
// help column is not a fixed number: the first option line sets it and the others must agree, so
// the whole column can be moved without touching the test.
TEST(BatchOptionsTest, UsageListsEveryOptionWithItsHelpInOneColumn)
{
    std::istringstream usage(batchUsage());
    std::vector<std::string> optionLines;
    // An option line starts with two blanks and a short name, or with six blanks and a long name.
    // Since a short name with its blanks and comma also fills six characters, the long names line
    // up. Lines of any other shape are passed over.
    for (std::string line; std::getline(usage, line);)
        if (line.rfind("  -", 0) == 0 || line.rfind("      --", 0) == 0)
            optionLines.push_back(line);
    // Group 1 is the short name or the blanks in its place, group 2 the long name, group 3 the
    // value's word with its leading blank, as in "  -o, ", "--output" and " FILE". At least one
    // more blank and then some help text must follow.
    const std::string optionLine = "(  -., |      )(--[a-z-]+)( [A-Za-z]+)? +[^ ].*";
    std::size_t helpColumn = 0;
    std::vector<std::string> names;
    for (const std::string& line : optionLines) {
        SCOPED_TRACE(line);
        std::vector<std::string> match;
        ASSERT_TRUE(regexMatch(optionLine, line, match));
        names.push_back(match[2]);
        // The three groups cover the line from its start, so their lengths add up to the place
        // where the search begins: 6 + 8 + 5 = 19 for -o, --output FILE. The pattern has already
        // made sure that a non-blank character follows.
        const std::size_t column = line.find_first_not_of(' ', match[1].size() + match[2].size() + match[3].size());
        // 0 stands for "not set yet". It cannot be a real column, because the option's name comes
        // before its help.
        if (helpColumn == 0)
            helpColumn = column;
        EXPECT_EQ(column, helpColumn);
    }
    // A count of exactly 1 catches a missing option as well as one listed twice. The loop above
    // checks the layout of whatever the usage lists; that an option is listed at all is asserted
    // by naming it here.
    for (const char* name : {"--size", "--fence", "--leaf", "--depth", "--frames", "--threads", "--output", "--png",
                             "--csv", "--plot", "--reference", "--version", "--help", "--scene", "--count", "--seed",
                             "--split", "--sah-cost", "--cost-range"})
        EXPECT_EQ(std::count(names.begin(), names.end(), name), 1) << name;
    // The newline in front ties the match to the start of a line, so a mention of the option
    // inside some help text does not count.
    EXPECT_NE(batchUsage().find("\n  -o, --output FILE "), std::string::npos);
    EXPECT_NE(batchUsage().find("\n  -h, --help "), std::string::npos);
}

// Compares the block in README.md with batchUsage() byte for byte, so a change to the usage text
// has to be copied into the README along with it.
TEST(BatchOptionsTest, TheReadmeShowsTheUsageAsHelpPrintsIt)
{
    std::ifstream readme(CORVEL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "cannot read README.md";
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string opening = "```\n$ build/clang/RayTracerBatch --help\n";
    const std::size_t start = text.find(opening);
    ASSERT_NE(start, std::string::npos) << "README.md shows no block starting with: " << opening;
    // The search starts behind the opening because the opening itself begins with the same fence
    // line and would be found first. The closing fence has to follow the usage text directly, so
    // that text must end with a newline.
    const std::size_t end = text.find("```\n", start + opening.size());
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(start + opening.size(), end - start - opening.size()), batchUsage());
}

// One refused command line and its complete message, program name included. The comparison is
// exact, so rewording a message means changing its rows.
struct CBadCase {
    std::vector<const char*> arguments;
    const char* message;
};

// A message names the option in the spelling used, so -o and --output each get their own.
// Arguments such as 500, -5, - and -- are reported as unexpected arguments and not as unknown
// options. A number too large for int is quoted in full as out of range, not called malformed.
TEST(BatchOptionsTest, RefusesBadOptionsAndValuesWithOneLineAndLeavesTheSettingsAlone)
{
    // The last row multiplies its lists: 100 fence sizes x 100 leaf sizes x 101 depths = 1010000
    // settings, just above the limit of 1000000, although each list is acceptable by itself. In
    // a.png/b the ending belongs to the directory, so it does not settle the format.
    const CBadCase cases[] = {
        {{"--bogus"}, "RayTracerBatch: unknown option '--bogus'"},
        {{"--bogus=1"}, "RayTracerBatch: unknown option '--bogus'"},
        {{"--fenc=1"}, "RayTracerBatch: unknown option '--fenc'; did you mean '--fence'?"},
        {{"-fence", "1"}, "RayTracerBatch: unknown option '-fence'; did you mean '--fence'?"},
        {{"--thread", "1"}, "RayTracerBatch: unknown option '--thread'; did you mean '--threads'?"},
        {{"--ouptut", "a.png"}, "RayTracerBatch: unknown option '--ouptut'; did you mean '--output'?"},
        {{"--o", "a.png"}, "RayTracerBatch: unknown option '--o'; did you mean '-o'?"},
        {{"-output", "a.png"}, "RayTracerBatch: unknown option '-output'; did you mean '--output'?"},
        {{"-x"}, "RayTracerBatch: unknown option '-x'"},
        {{"-o=a.png"}, "RayTracerBatch: unknown option '-o=a.png'"},
        {{"500"}, "RayTracerBatch: unexpected argument '500'"},
        {{"-5"}, "RayTracerBatch: unexpected argument '-5'"},
        {{"-"}, "RayTracerBatch: unexpected argument '-'"},
        {{"--"}, "RayTracerBatch: unexpected argument '--'"},
        {{"--help=yes"}, "RayTracerBatch: --help: takes no value"},
        {{"--reference=1"}, "RayTracerBatch: --reference: takes no value"},
        {{"--version=2"}, "RayTracerBatch: --version: takes no value"},
        {{"--leaf"}, "RayTracerBatch: --leaf: missing value"},
        {{"-o"}, "RayTracerBatch: -o: missing value"},
        {{"--size", "300"}, "RayTracerBatch: --size: expected WxH, got '300'"},
        {{"--size=300x"}, "RayTracerBatch: --size: expected WxH, got '300x'"},
        {{"--size=300x200x1"}, "RayTracerBatch: --size: expected WxH, got '300x200x1'"},
        {{"--size= 300x200"}, "RayTracerBatch: --size: expected WxH, got ' 300x200'"},
        {{"--size=0x200"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '0x200'"},
        {{"--size=300x-2"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '300x-2'"},
        {{"--size=16385x1"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '16385x1'"},
        {{"--size=99999999999x1"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '99999999999x1'"},
        {{"--threads=0"}, "RayTracerBatch: --threads: 0 is out of range (1 to 1024)"},
        {{"--threads=1025"}, "RayTracerBatch: --threads: 1025 is out of range (1 to 1024)"},
        {{"--threads=99999999999"}, "RayTracerBatch: --threads: 99999999999 is out of range (1 to 1024)"},
        {{"--threads=4x"}, "RayTracerBatch: --threads: expected an integer from 1 to 1024, got '4x'"},
        {{"--frames", "0"}, "RayTracerBatch: --frames: 0 is out of range (1 to 100000)"},
        {{"--frames", "-99999999999"}, "RayTracerBatch: --frames: -99999999999 is out of range (1 to 100000)"},
        {{"--frames="}, "RayTracerBatch: --frames: expected an integer from 1 to 100000, got ''"},
        {{"--leaf", "5:1"}, "RayTracerBatch: --leaf: range 5:1 runs backwards"},
        {{"--leaf", "0:30:0"}, "RayTracerBatch: --leaf: range 0:30:0 needs a step of at least 1"},
        {{"--leaf", "1,2147483648"},
         "RayTracerBatch: --leaf: 2147483648 is out of range (-2147483648 to 2147483647)"},
        {{"--depth", "2,x"},
         "RayTracerBatch: --depth: expected an integer, a list like 1,2,5 or a range like 1:10 or 0:30:5, got '2,x'"},
        {{"--fence", "0"}, "RayTracerBatch: --fence: numFenceElements must be at least 1, got 0"},
        {{"--fence", "-5:3"}, "RayTracerBatch: --fence: numFenceElements must be at least 1, got -5"},
        {{"--fence", "1,4194305"}, "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 4194305"},
        {{"--fence", "99999999999"}, "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 99999999999"},
        {{"--fence", "5,-99999999999"}, "RayTracerBatch: --fence: numFenceElements must be at least 1, got -99999999999"},
        {{"--fence", "1:2147483648"}, "RayTracerBatch: --fence: numFenceElements must be at most 4194304, got 2147483648"},
        {{"--fence", "1:9:99999999999"}, "RayTracerBatch: --fence: 99999999999 is out of range (-2147483648 to 2147483647)"},
        // The count of any scene is not the fence's numFenceElements.
        {{"--count", "0"}, "RayTracerBatch: --count: a count must be at least 1, got 0"},
        {{"--scene", "scatter", "--count", "4194305"}, "RayTracerBatch: --count: a count must be at most 4194304, got 4194305"},
        {{"--png="}, "RayTracerBatch: --png: expected a file name"},
        {{"-o", "out.jpg"},
         "RayTracerBatch: -o: cannot tell the image format of 'out.jpg': use a name ending in .png or .ppm"},
        {{"--output=out"},
         "RayTracerBatch: --output: cannot tell the image format of 'out': use a name ending in .png or .ppm"},
        {{"-o", "a.png/b"},
         "RayTracerBatch: -o: cannot tell the image format of 'a.png/b': use a name ending in .png or .ppm"},
        {{"--leaf=1,2", "--plot", "it's.png"},
         "RayTracerBatch: --plot: file name must not contain quotes or control characters"},
        {{"--csv", "a\nb.csv"}, "RayTracerBatch: --csv: file name must not contain quotes or control characters"},
        {{"--plot", "p.png"}, "RayTracerBatch: --plot: needs a sweep: a list or range in --scene, --fence, --leaf, --depth or --split"},
        {{"--cost-scale", "sqrt"}, "RayTracerBatch: --cost-scale: expected linear or log, got 'sqrt'"},
        {{"--tree-view=near"}, "RayTracerBatch: --tree-view: expected camera or all, got 'near'"},
        {{"--cost-image="}, "RayTracerBatch: --cost-image: expected a file name"},
        {{"--report", "r\x01"}, "RayTracerBatch: --report: file name must not contain quotes or control characters"},
        {{"--diff-image", "d"}, "RayTracerBatch: --diff-image: needs exactly two settings, got 1"},
        {{"--leaf=1:3", "--diff-image", "d"}, "RayTracerBatch: --diff-image: needs exactly two settings, got 3"},
        {{"--fence=1:100", "--leaf=1:100", "--depth=1:101"},
         "RayTracerBatch: --scene, --fence, --leaf, --depth, --split: too many settings (1010000); at most 1000000"},
    };
    for (const CBadCase& c : cases) {
        SCOPED_TRACE(c.message);
        CBatchSettings settings;
        // Neither the defaults nor an accepted --size can give -7, since widths run from 1 to
        // 16384. If it is still there after the refusal, the parser has not even stored its
        // defaults.
        settings.width = -7;
        EXPECT_EQ(parse(c.arguments, settings), c.message);
        EXPECT_EQ(settings.width, -7);
    }
}

// A text for parseValueList and the values it must give. An empty list can stand for a refusal
// because an accepted text yields at least one value.
struct CListCase {
    const char* text;
    std::vector<int> values;  // none: refused
};

// Values keep the order and the repetitions of the text: 5,1:2,5 gives 5, 1, 2, 5. A stepped range
// ends at the last value that does not pass its end, so 0:10:3 stops at 9, and 1:2:3 is just 1.
TEST(BatchOptionsTest, ValueListsAndRanges)
{
    const char* const syntax = "expected an integer, a list like 1,2,5 or a range like 1:10 or 0:30:5, got '";
    // The rows at the limits of int guard the stepping: 5 more than 2147483645 would be
    // 2147483650, which no int holds, so the range must end without computing it in int. The
    // smallest int is written as -2147483647 - 1 because 2147483648 alone is not an int literal.
    const CListCase cases[] = {
        {"7", {7}},
        {"+7", {7}},
        {"-7", {-7}},
        {"1,2,5", {1, 2, 5}},
        {"1:4", {1, 2, 3, 4}},
        {"3:3", {3}},
        {"1:3,8", {1, 2, 3, 8}},
        {"5,1:2,5", {5, 1, 2, 5}},
        {"-3:-1", {-3, -2, -1}},
        {"-1:1", {-1, 0, 1}},
        {"2147483647", {2147483647}},
        {"-2147483648", {-2147483647 - 1}},
        {"2147483646:2147483647", {2147483646, 2147483647}},
        {"0:30:5", {0, 5, 10, 15, 20, 25, 30}},
        {"0:10:3", {0, 3, 6, 9}},
        {"-10:-4:3", {-10, -7, -4}},
        {"4:4:7", {4}},
        {"1:2:3", {1}},
        {"2147483640:2147483647:5", {2147483640, 2147483645}},
        {"1:3,10:20:10", {1, 2, 3, 10, 20}},
        {"", {}},
        {",", {}},
        {"1,", {}},
        {",1", {}},
        {"1:", {}},
        {":1", {}},
        {"1:2:3:4", {}},
        {"1::2", {}},
        {"1:2:", {}},
        {"1:2:x", {}},
        {"1.5", {}},
        {" 1", {}},
        {"1 ", {}},
        {"0x10", {}},
        {"-", {}},
    };
    for (const CListCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // The 99 must be replaced, not added to, when the text is accepted, and must survive when
        // it is refused.
        std::vector<int> values{99};
        const std::string error = parseValueList(c.text, values);
        if (!c.values.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(values, c.values);
        } else {
            // Malformed texts share this one message, which quotes the whole text and not just the
            // part that failed.
            EXPECT_EQ(error, syntax + std::string(c.text) + "'");
            EXPECT_EQ(values, std::vector<int>{99});
        }
    }
}

// The limit of 10000 applies to the whole text, across its commas: 1:9999,5,6 has 9999 + 2 = 10001
// values. With a step, 0:99990:10 has 99990 / 10 + 1 = 10000 and passes, while 0:100000:10 has one
// more and does not.
TEST(BatchOptionsTest, RangesStopAtTheValueLimit)
{
    std::vector<int> values;
    EXPECT_EQ(parseValueList("1:10000", values), "");
    EXPECT_EQ(values.size(), 10000u);
    EXPECT_EQ(parseValueList("1:9999,5,6", values), "more than 10000 values in '1:9999,5,6'");
    // This range spans all 4294967296 values of int, so a count of them kept in an int would
    // overflow and could slip under the limit.
    EXPECT_EQ(parseValueList("-2147483648:2147483647", values),
              "more than 10000 values in '-2147483648:2147483647'");
    EXPECT_EQ(parseValueList("5:1", values), "range 5:1 runs backwards");
    EXPECT_EQ(parseValueList("0:99990:10", values), "");
    EXPECT_EQ(values.size(), 10000u);
    EXPECT_EQ(parseValueList("0:100000:10", values), "more than 10000 values in '0:100000:10'");
}

// A whole number that int cannot hold is told apart from text that is no integer, so a message can
// state the allowed range. The text is judged to its end: the row with an x after its many digits
// is invalid, although the digits alone would be out of range.
TEST(BatchOptionsTest, NumbersBeyondIntAreOutOfRangeNotMalformed)
{
    const struct {
        const char* text;
        CIntegerText read;
        int value;
    } cases[] = {
        {"2147483647", CIntegerText::valid, 2147483647},
        {"-2147483648", CIntegerText::valid, -2147483647 - 1},
        {"2147483648", CIntegerText::outOfRange, 0},
        {"-2147483649", CIntegerText::outOfRange, 0},
        {"+99999999999999999999999999", CIntegerText::outOfRange, 0},
        {"99999999999999999999999999x", CIntegerText::invalid, 0},
        {"1e3", CIntegerText::invalid, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at 0, which is also what the refused rows expect to find afterwards.
        int value = 0;
        EXPECT_EQ(parseInteger(c.text, value), c.read);
        EXPECT_EQ(value, c.value);
    }
    std::vector<int> values{99};
    // The message names the bound that does not fit, not the whole range. It carries no program or
    // option name; in the refusals of whole command lines those stand in front of such a text.
    EXPECT_EQ(parseValueList("1:2147483648", values), "2147483648 is out of range (-2147483648 to 2147483647)");
    EXPECT_EQ(values, std::vector<int>{99});
}

// nearestName returns the known name closest to a mistyped one, or an empty string when none is
// close enough. Short words get less tolerance: --lef still finds --leaf, but --fe finds nothing.
TEST(BatchOptionsTest, NearestNameToleratesSmallTyposOnly)
{
    // The names are passed in, so the expected answers do not change when the tool gains an option
    // with a similar name.
    const std::vector<std::string> names{"--size", "--fence", "--leaf", "--depth", "--frames", "--output", "-o"};
    const struct {
        const char* typed;
        const char* nearest;
    } cases[] = {
        {"--fenec", "--fence"},   // neighbours swapped
        {"--Depth", "--depth"},   // one substitution
        {"--frame", "--frames"},  // one letter missing
        {"---leaf", "--leaf"},    // dashes do not count
        {"--outptu", "--output"}, // two edits in a longer word
        {"--lef", "--leaf"},
        {"--fe", ""},             // too short to guess from
        {"--frobnicate", ""},
        {"--dpth", "--depth"},
        {"--leafs", "--leaf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(nearestName(c.typed, names), c.nearest);
    }
}

// auto is stored as an empty name, the same as when --kernel is absent, and it can take back an
// earlier choice. Names must match in case, so AVX2 is refused. --reference goes together with
// auto but not with a named kernel, not even scalar.
TEST(BatchOptionsTest, KernelNamesOneOfTheBuildsKernelsOrAuto)
{
    const struct {
        std::vector<const char*> arguments;
        const char* kernel;  // the name kept, or null when refused
        const char* message;
    } cases[] = {
        {{}, "", ""},
        {{"--kernel", "auto"}, "", ""},
        {{"--kernel", "avx2"}, "avx2", ""},
        {{"--kernel=sse2"}, "sse2", ""},
        {{"--kernel", "scalar", "--kernel", "auto"}, "", ""},
        {{"--kernel", "auto", "--reference"}, "", ""},
        {{"--kernel", "AVX2"}, nullptr, "RayTracerBatch: --kernel: expected auto, avx2, sse2 or scalar, got 'AVX2'"},
        {{"--kernel="}, nullptr, "RayTracerBatch: --kernel: expected auto, avx2, sse2 or scalar, got ''"},
        {{"--kernel"}, nullptr, "RayTracerBatch: --kernel: missing value"},
        {{"--reference", "--kernel", "scalar"}, nullptr,
         "RayTracerBatch: --kernel: chooses a packet kernel, and --reference traces without one"},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        // Differs from the empty default, so an accepted line must overwrite it even without
        // --kernel, and a refused line must leave it standing.
        settings.kernel = "unchanged";
        EXPECT_EQ(parse(c.arguments, settings), c.message) << testing::PrintToString(c.arguments);
        EXPECT_EQ(settings.kernel, c.kernel != nullptr ? c.kernel : "unchanged") << testing::PrintToString(c.arguments);
    }
}

}  // namespace

// The scene, the split rule and its costs, and the automatic depth: each
// setting of the sweep, in its order, with the depth auto chose.
TEST(BatchOptionsTest, ScenesRulesAndAutomaticDepthMakeTheSweep)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({"--scene", "scatter,clusters", "--seed", "7", "--split", "midpoint,sah", "--sah-cost=1,5,0.25",
                     "--depth", "auto", "--count", "1,1000", "--cost-range", "own", "--threads", "1"},
                    settings),
              "");
    EXPECT_EQ(settings.scenes, (std::vector<CSceneKind>{CSceneKind::scatter, CSceneKind::clusters}));
    EXPECT_EQ(settings.seed, 7u);
    EXPECT_EQ(settings.splits, (std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}));
    EXPECT_EQ(settings.sahCosts.traversal, 1.0);
    EXPECT_EQ(settings.sahCosts.intersection, 5.0);
    EXPECT_EQ(settings.sahCosts.emptyBonus, 0.25);
    EXPECT_TRUE(settings.automaticDepth);
    EXPECT_EQ(settings.costRange, CCostRange::own);
    EXPECT_EQ(settings.countOption, "--count");
    EXPECT_TRUE(settings.isSweep());
    // 2 scenes x 2 counts x 2 rules = 8. The automatic depth counts as one value, and so does the
    // leaf size that was not given.
    ASSERT_EQ(settings.settingCount(), 8u);

    // Scene outermost, the rule innermost; 2 and 1001 objects with the floor.
    // No --leaf: sah takes its own, one object.
    const std::vector<CTreeSetting> all = sweepSettings(settings);
    // With auto the depth depends on the number of objects and is worked out per setting: 9 for a
    // count of 1, 20 for a count of 1000. The closing true stands in the sah rows alone, those
    // whose leaf size is 1 and not the default 5.
    const CTreeSetting expected[] = {
        {1, 5, 9, true, CSceneKind::scatter, CSplitRule::CKind::midpoint},
        {1, 1, 9, true, CSceneKind::scatter, CSplitRule::CKind::sah, true},
        {1000, 5, 20, true, CSceneKind::scatter, CSplitRule::CKind::midpoint},
        {1000, 1, 20, true, CSceneKind::scatter, CSplitRule::CKind::sah, true},
        {1, 5, 9, true, CSceneKind::clusters, CSplitRule::CKind::midpoint},
        {1, 1, 9, true, CSceneKind::clusters, CSplitRule::CKind::sah, true},
        {1000, 5, 20, true, CSceneKind::clusters, CSplitRule::CKind::midpoint},
        {1000, 1, 20, true, CSceneKind::clusters, CSplitRule::CKind::sah, true},
    };
    // Must hold before the loop, which runs to the size of all and uses the same index for
    // expected.
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(all[i] == expected[i]) << settingLabel(all[i], settings);
    }
    // Index 3 is the first scene, second count and second rule: 0 x 4 + 1 x 2 + 1. The label marks
    // a depth that auto chose.
    EXPECT_EQ(settingLabel(all[3], settings), "scatter 1000 leaf 1 depth 20 (auto) sah");
    EXPECT_EQ(settingLabel(all[2], settings), "scatter 1000 leaf 5 depth 20 (auto) midpoint");

    // A later depth list takes auto back; the defaults are today's.
    ASSERT_EQ(parse({"--depth", "auto", "--depth", "8"}, settings), "");
    EXPECT_FALSE(settings.automaticDepth);
    EXPECT_EQ(settings.depths, std::vector<int>{8});
    EXPECT_EQ(settings.scenes, std::vector<CSceneKind>{CSceneKind::fence});
    EXPECT_EQ(settings.splits, std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint});
    // The first parse stored 5 here; the costs return to their defaults just as the lists do.
    EXPECT_EQ(settings.sahCosts.intersection, 80.0);
    EXPECT_EQ(settings.costRange, CCostRange::sweep);
    // Without a sweep there is still one setting, so front() has something to return. Its label
    // shows neither the (auto) mark nor a rule, unlike those of the sweep above.
    EXPECT_EQ(settingLabel(sweepSettings(settings).front(), settings), "fence 500 leaf 5 depth 8");
    EXPECT_FALSE(settings.isSweep());
}
