/*
 * Sweeps two values each of fence, leaf and depth and writes every setting as three digits, so the
 * expected text shows depth changing fastest and fence slowest.
 */
#include "batch/options/sweep.h"

#include <gtest/gtest.h>

#include <sstream>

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
