#include "batch/run/settingRun.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "scenes/fence.h"
#include "batch/options/sweep.h"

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
    // The same setting again: totals that added up across calls would differ here.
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
    // Depth 0 allows no split, so the one leaf lists all 11 objects.
    EXPECT_EQ(single.leaves, 1);
    EXPECT_EQ(single.averageObjectsPerLeaf, 11.0f);
    // 30 * 20 pixels give 600, the rays of one frame though two are traced.
    EXPECT_EQ(first.primaryRays, 600);
    EXPECT_GE(first.statistics.shadeRays, 600);
}

}  // namespace

namespace {

// The uniform lines are counted apart from the frames: a setting's frame
// report and counts by kind of ray are those of a run without them. Their
// means are the same for the packet tracer (whose lines go through one more
// build of the pointer tree) and the reference loop, on any threads; none
// are followed with --uniform-rays 0, nor where no output would show them.
TEST(BatchSweepTest, UniformLinesAreCountedApartAndAlikeOnEveryPath)
{
    CObject* fence = buildFence(60);
    CLight* lights = buildLights();
    const CTreeSetting settings[] = {{60, 1, 12, false, CSceneKind::fence, CSplitRule::CKind::midpoint},
                                     {60, 1, 12, true, CSceneKind::fence, CSplitRule::CKind::sah, true}};
    for (const CTreeSetting& setting : settings) {
        SCOPED_TRACE(settingText(setting, " ", true));
        auto trace = [&](long long rays, bool reference, int threads, std::string* report) {
            CBatchSettings run;
            run.width = 40;
            run.height = 24;
            run.frames = 1;
            run.uniformRays = rays;
            run.csvPath = "table.csv";  // an output that shows them; nothing here writes it
            run.reference = reference;
            run.threads = threads;
            std::ostringstream reports;
            const CSettingResult result =
                traceSetting(fence, lights, setting, run, CTreeMessages::discarded, &reports, nullptr);
            if (report != nullptr)
                *report = reports.str();
            return result;
        };
        std::string withoutLines, withLines;
        const CSettingResult none = trace(0, false, 2, &withoutLines);
        const CSettingResult packet = trace(5000, false, 1, &withLines);
        EXPECT_EQ(none.uniform.lines, 0);
        EXPECT_EQ(withLines, withoutLines) << "the frame report";
        EXPECT_EQ(packet.statistics.kinds, none.statistics.kinds);
        EXPECT_EQ(packet.uniform.lines, 5000);
        EXPECT_GT(packet.uniform.firstHitTests, 0.0);
        EXPECT_GT(packet.uniform.wholeBoxLeafVisits, 1.0);
        CBatchSettings unshown;
        unshown.uniformRays = 5000;
        EXPECT_EQ(traceSetting(fence, lights, setting, unshown, CTreeMessages::discarded, nullptr, nullptr).uniform.lines,
                  0)
            << "one setting's run without a table, CSV or report follows none";
        for (const bool reference : {false, true})
            for (const int threads : {1, 3}) {
                const CSettingResult other = trace(5000, reference, threads, nullptr);
                EXPECT_TRUE(other.uniform == packet.uniform) << (reference ? "reference, " : "packet, ") << threads;
                EXPECT_EQ(other.statistics.kinds, none.statistics.kinds);
            }
    }
    freeFence(fence);
    delete[] lights;
}

}  // namespace
