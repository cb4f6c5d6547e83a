#include "batch/run/settingRun.h"

#include <gtest/gtest.h>

#include "scenes/fence.h"

namespace {

TEST(BatchSweepTest, EachSettingReportsItsOwnTree)
{
    CBatchSettings settings;
    settings.width = 30;
    settings.height = 20;
    settings.frames = 2;
    CObject* fence = buildFence(10);
    CLight* lights = buildLights();
    auto trace = [&](const CTreeSetting& setting) {
        return traceSetting(fence, lights, setting, settings, CTreeMessages::discarded, nullptr, nullptr);
    };
    const CSettingResult first = trace({10, 1, 20});
    const CSettingResult second = trace({10, 1, 20});
    const CSettingResult single = trace({10, 1, 0});
    freeFence(fence);
    delete[] lights;

    EXPECT_GT(first.leaves, 1);
    EXPECT_EQ(first.width, 30);
    EXPECT_EQ(first.height, 20);
    EXPECT_EQ(first.frames, 2);
    EXPECT_EQ(second.leaves, first.leaves);
    EXPECT_EQ(second.averageObjectsPerLeaf, first.averageObjectsPerLeaf);
    EXPECT_EQ(second.statistics.leafsVisited, first.statistics.leafsVisited);
    EXPECT_EQ(single.leaves, 1);
    EXPECT_EQ(single.averageObjectsPerLeaf, 11.0f);
    EXPECT_EQ(first.primaryRays, 600);
    EXPECT_GE(first.statistics.shadeRays, 600);
}

}  // namespace
