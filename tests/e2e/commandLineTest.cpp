// The command line of the real program, started as a user would start it.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktopTest.h"
#include "support/memoryHeavyLock.h"

namespace {

using ::testing::Values;
using ::testing::ValuesIn;

const char* const usageLine = "Usage: RayTracer numFenceElements maxNumObjInLeaf maxTreeDepth\n";

bool hasReport(const std::string& output) { return !frameReports(output).empty(); }

// Test names from labels, since gtest takes only letters, digits and '_'.
template <class TCase>
std::string caseName(const ::testing::TestParamInfo<TCase>& info)
{
    return info.param.label;
}

// Each case shows as its command line, every argument quoted.
template <class TCase>
void printCommandLine(const TCase& c, std::ostream* out)
{
    *out << "RayTracer";
    for (const std::string& argument : c.arguments)
        *out << " '" << argument << "'";
}

// Start-up --------------------------------------------------------------------

struct CStartUpCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* treeLines;
    const char* firstReport;
};

void PrintTo(const CStartUpCase& c, std::ostream* out) { printCommandLine(c, out); }

class CStartUp : public CDesktopTest, public ::testing::WithParamInterface<CStartUpCase> {};

// The server is grabbed while the program starts: until it is let go, the
// program cannot get an answer from it, and any window system program needs
// answers before it has a window. Standard output is a terminal here, so each
// line arrives as it is printed, and the tree lines must arrive in that time.
TEST_P(CStartUp, TreeLinesComeBeforeTheWindowThenTheFirstReport)
{
    const CStartUpCase& c = GetParam();
    x->grabServer();
    const auto program = startRayTracer(c.arguments, "", true);
    ASSERT_TRUE(program->waitForText(" objects per leaf.\n", longWait))
        << "no tree lines while the server was held; output: \"" << program->output() << "\"";
    EXPECT_EQ(program->output(), c.treeLines);
    EXPECT_EQ(x->findWindow(windowTitle), 0u);
    x->ungrabServer();

    ASSERT_TRUE(program->waitForOutput(hasReport, longWait)) << "output: \"" << program->output() << "\"";
    EXPECT_NE(x->waitForWindow(windowTitle, longWait), 0u);
    EXPECT_EQ(program->output(), std::string(c.treeLines) + "\n\nRendering complete\n" + c.firstReport);
    EXPECT_EQ(program->errors(), "");
    EXPECT_TRUE(program->running()) << program->status();
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, CStartUp,
    Values(CStartUpCase{"Defaults",
                        {},
                        "Building BSP tree with 501 objects\n"
                        "Done. Tree contains 544 leaves, with an average of 3.94118 objects per leaf.\n",
                        "NumShadeRays = 60000, numShadowTestRays = 27422, numIntersectionTests = 1243525, "
                        "numLeafsVisited = 257361\n"},
           CStartUpCase{"Fence10Leaf3Depth8",
                        {"10", "3", "8"},
                        "Building BSP tree with 11 objects\n"
                        "Done. Tree contains 48 leaves, with an average of 2.16667 objects per leaf.\n",
                        "NumShadeRays = 60000, numShadowTestRays = 19947, numIntersectionTests = 681622, "
                        "numLeafsVisited = 319749\n"}),
    caseName<CStartUpCase>);

// Argument count ----------------------------------------------------------------

struct CCountCase {
    const char* label;
    std::vector<std::string> arguments;
};

void PrintTo(const CCountCase& c, std::ostream* out) { printCommandLine(c, out); }

class CArgumentCount : public CDesktopTest, public ::testing::WithParamInterface<CCountCase> {};

TEST_P(CArgumentCount, AnythingButThreeOrNoneGivesOnlyTheUsageLine)
{
    x->watchTopLevelWindows();
    const auto program = startRayTracer(GetParam().arguments);
    ASSERT_TRUE(program->waitForExit(longWait)) << "still running; output: \"" << program->output() << "\"";
    EXPECT_EQ(program->output(), usageLine);
    EXPECT_EQ(program->errors(), "");
    EXPECT_TRUE(program->status().exited && program->status().code == 255) << program->status();
    EXPECT_EQ(x->topLevelWindowsCreated(), 0);
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CArgumentCount,
                         Values(CCountCase{"One", {"10"}}, CCountCase{"Two", {"10", "3"}},
                                CCountCase{"Four", {"10", "3", "8", "1"}},
                                CCountCase{"Five", {"10", "3", "8", "1", "2"}}),
                         caseName<CCountCase>);

// Hostile values ------------------------------------------------------------------

// Every value goes through atoi: leading blanks and one sign are taken, reading
// stops at the first other character, and text without digits is 0. Either the
// program refuses the fence size at once, or it builds the tree that the
// converted value asks for and reaches its window and its first report.
struct CHostileCase {
    const char* label;
    std::vector<std::string> arguments;
    const char* output;        // the tree lines, or everything printed before a fatal end
    const char* fatalMessage;  // null when the program must reach its window
    bool heavy = false;        // builds a tree at its budget: gigabytes
};

const char* const atLeastOne = "numFenceElements must be at least 1";
const char* const atMostTheLimit = "numFenceElements must be at most 4194304";

const char* const tree10x3x8 =
    "Building BSP tree with 11 objects\nDone. Tree contains 48 leaves, with an average of 2.16667 objects per leaf.\n";
const char* const treeOneLeaf =
    "Building BSP tree with 11 objects\nDone. Tree contains 1 leaves, with an average of 11 objects per leaf.\n";
// A negative limit splits every node, empty ones too, down to the depth budget.
const char* const treeFull8 =
    "Building BSP tree with 11 objects\nDone. Tree contains 256 leaves, with an average of 0.6875 objects per leaf.\n";
// Every node that holds an object splits while the depth budget lasts.
const char* const treeLeaf0 =
    "Building BSP tree with 11 objects\nDone. Tree contains 148 leaves, with an average of 1.18919 objects per leaf.\n";

const std::vector<CHostileCase> hostileCases = {
    // numFenceElements
    {"FenceZero", {"0", "3", "8"}, "", atLeastOne},
    {"FenceNegative", {"-3", "3", "8"}, "", atLeastOne},
    {"FenceMostNegative", {"-2147483648", "3", "8"}, "", atLeastOne},
    {"FenceText", {"abc", "3", "8"}, "", atLeastOne},
    {"FenceHexadecimal", {"0x10", "3", "8"}, "", atLeastOne},
    {"FenceEmpty", {"", "3", "8"}, "", atLeastOne},
    {"FenceTwoSigns", {"+-3", "3", "8"}, "", atLeastOne},
    {"FenceOne",
     {"1", "3", "8"},
     "Building BSP tree with 2 objects\nDone. Tree contains 1 leaves, with an average of 2 objects per leaf.\n",
     nullptr},
    {"FenceBlanksAndPlus", {"  +10", "3", "8"}, tree10x3x8, nullptr},
    {"FenceTrailingText",
     {"12abc", "3", "8"},
     "Building BSP tree with 13 objects\nDone. Tree contains 32 leaves, with an average of 2.5 objects per leaf.\n",
     nullptr},
    {"FenceOverTheLimit", {"4194305", "3", "8"}, "", atMostTheLimit},
    {"FenceLargest", {"2147483647", "3", "8"}, "", atMostTheLimit},
    // maxNumObjInLeaf
    {"LeafZero", {"10", "0", "8"}, treeLeaf0, nullptr},
    {"LeafNegative", {"10", "-3", "8"}, treeFull8, nullptr},
    {"LeafMostNegative", {"10", "-2147483648", "8"}, treeFull8, nullptr},
    {"LeafText", {"10", "abc", "8"}, treeLeaf0, nullptr},
    {"LeafHexadecimal", {"10", "0x10", "8"}, treeLeaf0, nullptr},
    {"LeafOne",
     {"10", "1", "8"},
     "Building BSP tree with 11 objects\nDone. Tree contains 104 leaves, with an average of 1.34615 objects per leaf.\n",
     nullptr},
    {"LeafBlanksAndPlus", {"10", "  +3", "8"}, tree10x3x8, nullptr},
    {"LeafTrailingText", {"10", "3abc", "8"}, tree10x3x8, nullptr},
    {"LeafLargest", {"10", "2147483647", "8"}, treeOneLeaf, nullptr},
    // maxTreeDepth
    {"DepthZero", {"10", "3", "0"}, treeOneLeaf, nullptr},
    {"DepthNegative", {"10", "3", "-3"}, treeOneLeaf, nullptr},
    {"DepthMostNegative", {"10", "3", "-2147483648"}, treeOneLeaf, nullptr},
    {"DepthText", {"10", "3", "abc"}, treeOneLeaf, nullptr},
    {"DepthHexadecimal", {"10", "3", "0x10"}, treeOneLeaf, nullptr},
    // The first cut, along x through the fence, separates nothing.
    {"DepthOne",
     {"10", "3", "1"},
     "Building BSP tree with 11 objects\nDone. Tree contains 2 leaves, with an average of 11 objects per leaf.\n",
     nullptr},
    {"DepthBlanksAndPlus", {"10", "3", "  +8"}, tree10x3x8, nullptr},
    {"DepthTrailingText", {"10", "3", "8abc"}, tree10x3x8, nullptr},
    // The tree stops splitting by itself long before the depth runs out.
    {"DepthLargest", {"10", "3", "2147483647"}, tree10x3x8, nullptr},
    {"LeafAndDepthLargest", {"10", "2147483647", "2147483647"}, treeOneLeaf, nullptr},
#ifndef CORVEL_SANITIZE
    // Splitting everything a thousand levels deep passes the leaf budget after
    // some seconds and gigabytes; too much for a sanitizer build.
    {"LeafBudget", {"1", "-1", "1000"}, "Building BSP tree with 2 objects\n",
     "BSP tree too large: more than 16777216 leaves; lower maxTreeDepth or raise maxNumObjInLeaf", true},
#endif
};

void PrintTo(const CHostileCase& c, std::ostream* out) { printCommandLine(c, out); }

class CHostileCommandLine : public CDesktopTest, public ::testing::WithParamInterface<CHostileCase> {};

TEST_P(CHostileCommandLine, EndsWithItsMessageOrReachesTheWindow)
{
    const CHostileCase& c = GetParam();
    std::optional<CMemoryHeavyLock> memory;
    if (c.heavy)
        memory.emplace();
    x->watchTopLevelWindows();
    const auto program = startRayTracer(c.arguments);

    if (c.fatalMessage != nullptr) {
        ASSERT_TRUE(program->waitForExit(longWait)) << "still running; output: \"" << program->output() << "\"";
        EXPECT_TRUE(program->status().exited && program->status().code == 1) << program->status();
        EXPECT_EQ(program->errors(), c.fatalMessage);
        EXPECT_EQ(program->output(), c.output);
        EXPECT_EQ(x->topLevelWindowsCreated(), 0);
        return;
    }

    ASSERT_TRUE(program->waitForOutput(hasReport, longWait))
        << program->status() << "; output: \"" << program->output() << "\"; errors: \"" << program->errors()
        << "\"";
    EXPECT_EQ(program->output().substr(0, program->output().find("\n\nRendering complete\n")), c.output);
    EXPECT_GE(frameReports(program->output())[0].shadeRays, 60000);
    EXPECT_NE(x->findWindow(windowTitle), 0u);
    EXPECT_GE(x->topLevelWindowsCreated(), 1);
    EXPECT_TRUE(program->running()) << program->status();
}

INSTANTIATE_TEST_SUITE_P(CommandLine, CHostileCommandLine, ValuesIn(hostileCases), caseName<CHostileCase>);

}  // namespace
