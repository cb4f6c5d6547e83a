/*
 * Feeds argument lists to the batch option parser and compares the settings or the error text that
 * come back. The tests reach the full parser through one helper that puts a program name in front,
 * and an empty return means success. Tables of cases cover accepted forms, refusals and the
 * untouched output after a refusal. The parser for integer lists and ranges is then tested by
 * itself, up to its limit on the number of values.
 */
#include "app/batch/batchOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Takes the list by value, so putting the program name at index 0, where argv has it, leaves the
// caller's table row unchanged.
std::string parse(std::vector<const char*> arguments, CBatchSettings& settings)
{
    arguments.insert(arguments.begin(), "RayTracerBatch");
    return parseBatchOptions(int(arguments.size()), arguments.data(), settings);
}

TEST(BatchOptionsTest, NoArgumentsGiveRayTracersDefaultsOnAllHardwareThreads)
{
    CBatchSettings settings;
    ASSERT_EQ(parse({}, settings), "");
    EXPECT_EQ(settings.width, 300);
    EXPECT_EQ(settings.height, 200);
    EXPECT_EQ(settings.fenceSizes, std::vector<int>{500});
    EXPECT_EQ(settings.leafSizes, std::vector<int>{5});
    EXPECT_EQ(settings.depths, std::vector<int>{20});
    EXPECT_EQ(settings.frames, 1);
    // hardware_concurrency() may return 0 when the count is unknown; the max keeps the expected
    // number at one thread or more.
    EXPECT_EQ(settings.threads, int(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_FALSE(settings.isSweep());
    EXPECT_FALSE(settings.help);
}

// Each row names --threads explicitly, because the default depends on the machine. The sweep flag
// is expected as soon as one of the three lists holds more than one value.
struct CGoodCase {
    std::vector<const char*> arguments;
    int width, height;
    std::vector<int> fences, leaves, depths;
    int frames, threads;
    const char* png;
    bool sweep;
};

TEST(BatchOptionsTest, AcceptsBothFormsListsRangesAndSigns)
{
    // Ranges and single values mix in one list: "1:2,7" gives 1, 2, 7. When an option is repeated
    // the last one wins instead of adding to the first, so --fence 1000000 followed by --fence 1
    // leaves just {1}.
    const CGoodCase cases[] = {
        {{"--size", "1920x1080", "--threads", "4"}, 1920, 1080, {500}, {5}, {20}, 1, 4, "", false},
        {{"--size=1x1", "--threads=1", "--frames=5"}, 1, 1, {500}, {5}, {20}, 5, 1, "", false},
        {{"--fence", "10", "--leaf", "3", "--depth", "8", "--threads", "2"}, 300, 200, {10}, {3}, {8}, 1, 2, "", false},
        {{"--leaf", "1,2,5", "--threads", "2"}, 300, 200, {500}, {1, 2, 5}, {20}, 1, 2, "", true},
        {{"--depth=5:8", "--fence=1:2,7", "--threads=3"}, 300, 200, {1, 2, 7}, {5}, {5, 6, 7, 8}, 1, 3, "", true},
        // Negative tree values pass through as RayTracer passes them on.
        {{"--leaf", "-1", "--depth=-2:0", "--threads=1"}, 300, 200, {500}, {-1}, {-2, -1, 0}, 1, 1, "", true},
        {{"--png", "out/a.png", "--png=b.png", "--threads=1"}, 300, 200, {500}, {5}, {20}, 1, 1, "b.png", false},
        {{"--fence", "1000000", "--fence", "1", "--threads=1"}, 300, 200, {1}, {5}, {20}, 1, 1, "", false},
    };
    for (const CGoodCase& c : cases) {
        // The label reads the first two arguments, so a row needs at least two.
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
        EXPECT_EQ(settings.pngPath, c.png);
        EXPECT_EQ(settings.isSweep(), c.sweep);
    }
}

TEST(BatchOptionsTest, HelpInEitherSpellingSkipsTheValueChecks)
{
    for (const char* help : {"--help", "-h"}) {
        SCOPED_TRACE(help);
        CBatchSettings settings;
        // A fence size of 0 is refused when given alone, so the empty result shows that help wins
        // even when it comes after the bad value.
        ASSERT_EQ(parse({"--fence", "0", help}, settings), "");
        EXPECT_TRUE(settings.help);
    }
}

// Holds no expected settings, since a refused command line must not change them.
struct CBadCase {
    std::vector<const char*> arguments;
    const char* message;
};

TEST(BatchOptionsTest, RefusesBadOptionsAndValuesWithOneLineAndLeavesTheSettingsAlone)
{
    // Numeric limits are probed just outside, such as 16385 for a maximum of 16384. A range fails
    // as a whole if part of it is out of bounds: -5:3 is refused although it contains 1 to 3. In
    // the last row each range is acceptable by itself, but 100 * 100 * 101 = 1010000 combinations
    // exceed the limit of 1000000.
    const CBadCase cases[] = {
        {{"--bogus"}, "RayTracerBatch: unknown option '--bogus'"},
        {{"--bogus=1"}, "RayTracerBatch: unknown option '--bogus'"},
        {{"500"}, "RayTracerBatch: unexpected argument '500'"},
        {{"--"}, "RayTracerBatch: unexpected argument '--'"},
        {{"--help=yes"}, "RayTracerBatch: --help: takes no value"},
        {{"--leaf"}, "RayTracerBatch: --leaf: missing value"},
        {{"--size", "300"}, "RayTracerBatch: --size: expected WxH, got '300'"},
        {{"--size=300x"}, "RayTracerBatch: --size: expected WxH, got '300x'"},
        {{"--size=300x200x1"}, "RayTracerBatch: --size: expected WxH, got '300x200x1'"},
        {{"--size= 300x200"}, "RayTracerBatch: --size: expected WxH, got ' 300x200'"},
        {{"--size=0x200"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '0x200'"},
        {{"--size=300x-2"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '300x-2'"},
        {{"--size=16385x1"}, "RayTracerBatch: --size: width and height must be 1 to 16384, got '16385x1'"},
        {{"--threads=0"}, "RayTracerBatch: --threads: expected an integer from 1 to 1024, got '0'"},
        {{"--threads=4x"}, "RayTracerBatch: --threads: expected an integer from 1 to 1024, got '4x'"},
        {{"--frames", "0"}, "RayTracerBatch: --frames: expected an integer from 1 to 100000, got '0'"},
        {{"--frames="}, "RayTracerBatch: --frames: expected an integer from 1 to 100000, got ''"},
        {{"--leaf", "5:1"}, "RayTracerBatch: --leaf: range 5:1 runs backwards"},
        {{"--depth", "2,x"},
         "RayTracerBatch: --depth: expected an integer, a list like 1,2,5 or a range like 1:10, got '2,x'"},
        {{"--fence", "0"}, "numFenceElements must be at least 1"},
        {{"--fence", "-5:3"}, "numFenceElements must be at least 1"},
        {{"--fence", "1,1000001"}, "numFenceElements must be at most 1000000"},
        {{"--png="}, "RayTracerBatch: --png: expected a file name"},
        {{"--leaf=1,2", "--plot", "it's.png"},
         "RayTracerBatch: --plot: file name must not contain quotes or control characters"},
        {{"--csv", "a\nb.csv"}, "RayTracerBatch: --csv: file name must not contain quotes or control characters"},
        {{"--plot", "p.png"}, "RayTracerBatch: --plot: needs a sweep: a list or range in --fence, --leaf or --depth"},
        {{"--fence=1:100", "--leaf=1:100", "--depth=1:101"},
         "RayTracerBatch: too many settings (1010000); at most 1000000"},
    };
    for (const CBadCase& c : cases) {
        SCOPED_TRACE(c.message);
        CBatchSettings settings;
        // Neither the default of 300 nor a width the parser accepts, so a reset or a partial
        // result written before the error would show.
        settings.width = -7;
        EXPECT_EQ(parse(c.arguments, settings), c.message);
        EXPECT_EQ(settings.width, -7);
    }
}

// An empty list can stand for refusal because no accepted text in the table gives zero values.
struct CListCase {
    const char* text;
    std::vector<int> values;  // none: refused
};

TEST(BatchOptionsTest, ValueListsAndRanges)
{
    // Common start of the syntax error; the loop appends the refused text and the closing quote.
    const char* const syntax = "expected an integer, a list like 1,2,5 or a range like 1:10, got '";
    // Order and repeats are kept: "5,1:2,5" gives 5, 1, 2, 5. The smallest int is written as
    // -2147483647 - 1 because the literal 2147483648 does not fit an int. The range ending at
    // 2147483647 matters because an int counter stepped past that end would overflow.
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
        {"", {}},
        {",", {}},
        {"1,", {}},
        {",1", {}},
        {"1:", {}},
        {":1", {}},
        {"1:2:3", {}},
        {"1.5", {}},
        {" 1", {}},
        {"1 ", {}},
        {"0x10", {}},
        {"-", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
    };
    for (const CListCase& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        // The 99 serves both outcomes: success must replace it, not append to it, and a refusal
        // must leave it in place.
        std::vector<int> values{99};
        const std::string error = parseValueList(c.text, values);
        if (!c.values.empty()) {
            EXPECT_EQ(error, "");
            EXPECT_EQ(values, c.values);
        } else {
            EXPECT_EQ(error, syntax + std::string(c.text) + "'");
            EXPECT_EQ(values, std::vector<int>{99});
        }
    }
}

// The limit counts values over the whole text, not per range: 1:10000 just fits, while 1:9999 plus
// 5 and 6 makes 10001. The full int range has 4294967296 values, a count that itself does not fit
// in 32 bits.
TEST(BatchOptionsTest, RangesStopAtTheValueLimit)
{
    std::vector<int> values;
    EXPECT_EQ(parseValueList("1:10000", values), "");
    EXPECT_EQ(values.size(), 10000u);
    EXPECT_EQ(parseValueList("1:9999,5,6", values), "more than 10000 values in '1:9999,5,6'");
    EXPECT_EQ(parseValueList("-2147483648:2147483647", values),
              "more than 10000 values in '-2147483648:2147483647'");
    EXPECT_EQ(parseValueList("5:1", values), "range 5:1 runs backwards");
}

}  // namespace
