#include "batch/options/sweep.h"

#include <gtest/gtest.h>

#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/commandLine.h"

namespace {

TEST(BatchSweepTest, RunsFenceOutermostThenLeafThenDepth)
{
    CBatchSettings settings;
    settings.fenceSizes = {1, 2};
    settings.leafSizes = {3, 4};
    settings.depths = {5, 6};
    std::ostringstream order;
    for (const CTreeSetting& s : sweepSettings(settings))
        order << s.fenceSize << s.leafSize << s.depth << ' ';
    EXPECT_EQ(order.str(), "135 136 145 146 235 236 245 246 ");
}

}  // namespace

namespace {

// Where the command line gives no --leaf or --depth, a sah setting takes
// leaf 1 and the automatic depth, and a midpoint setting keeps 5 and 20;
// a value given is each rule's. Either way a setting says what it used, and
// the rules of one point of the sweep are still one point.
TEST(BatchSweepTest, SahTakesItsOwnLeafAndDepthWhereTheCommandLineGivesNone)
{
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        int midpointLeaf, midpointDepth;
        bool midpointAuto;
        int sahLeaf, sahDepth;
        bool sahAuto, sahLeafByRule;
        std::string sahLabel;
    } cases[] = {
        // 2001 objects with the floor: round(8 + 1.3 floor(log2 2001)) = 21.
        {"neither", {}, 5, 20, false, 1, 21, true, true, "fence 2000 leaf 1 depth 21 (auto) sah"},
        {"a leaf", {"--leaf", "3"}, 3, 20, false, 3, 21, true, false, "fence 2000 leaf 3 depth 21 (auto) sah"},
        {"a depth", {"--depth", "12"}, 5, 12, false, 1, 12, false, true, "fence 2000 leaf 1 depth 12 sah"},
        {"depth auto", {"--depth", "auto"}, 5, 21, true, 1, 21, true, true, "fence 2000 leaf 1 depth 21 (auto) sah"},
        {"both", {"--leaf", "2", "--depth", "9"}, 2, 9, false, 2, 9, false, false, "fence 2000 leaf 2 depth 9 sah"},
        {"the defaults typed", {"--leaf", "5", "--depth", "20"}, 5, 20, false, 5, 20, false, false,
         "fence 2000 leaf 5 depth 20 sah"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> argv{"RayTracerBatch", "--fence", "2000", "--split", "midpoint,sah"};
        for (const std::string& argument : c.arguments)
            argv.push_back(argument.c_str());
        CBatchSettings settings;
        ASSERT_EQ(parseBatchOptions(int(argv.size()), argv.data(), settings), "");
        const std::vector<CTreeSetting> all = sweepSettings(settings);
        ASSERT_EQ(all.size(), 2u);
        const CTreeSetting& midpoint = all[0];
        const CTreeSetting& sah = all[1];
        EXPECT_EQ(midpoint.leafSize, c.midpointLeaf);
        EXPECT_EQ(midpoint.depth, c.midpointDepth);
        EXPECT_EQ(midpoint.automaticDepth, c.midpointAuto);
        EXPECT_FALSE(midpoint.leafByRule);
        EXPECT_EQ(sah.leafSize, c.sahLeaf);
        EXPECT_EQ(sah.depth, c.sahDepth);
        EXPECT_EQ(sah.automaticDepth, c.sahAuto);
        EXPECT_EQ(sah.leafByRule, c.sahLeafByRule);
        EXPECT_EQ(settingLabel(sah, settings), c.sahLabel);
        EXPECT_TRUE(sameNumbersButRule(midpoint, sah));
    }
}

// The rules of different points of a sweep are never one point, whatever
// chose their numbers.
TEST(BatchSweepTest, RulesOfDifferentPointsAreNotOnePoint)
{
    const char* argv[] = {"RayTracerBatch", "--fence", "100,2000", "--depth", "8,16", "--split", "midpoint,sah"};
    CBatchSettings settings;
    ASSERT_EQ(parseBatchOptions(int(std::size(argv)), argv, settings), "");
    const std::vector<CTreeSetting> all = sweepSettings(settings);
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (std::size_t j = 0; j < all.size(); ++j)
            EXPECT_EQ(sameNumbersButRule(all[i], all[j]), i / 2 == j / 2) << i << " " << j;
}

}  // namespace
