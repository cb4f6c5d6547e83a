#include "batch/ranks/rankBand.h"

#include <gtest/gtest.h>

#include "batch/run/fenceCache.h"
#include "batch/run/settingRenderer.h"
#include "batch/run/settingRun.h"

namespace {

CBatchSettings smallFrame()
{
    CBatchSettings settings;
    settings.width = 24;
    settings.height = 16;
    settings.frames = 1;
    settings.threads = 2;
    return settings;
}

// A rank that is handed a band before it has a tree says so: it has not run
// out of memory, and no band is traced.
TEST(RankBandTest, ABandWithoutATreeSaysThatNoTreeWasBuilt)
{
    const CRankBand answer = traceRankBand(nullptr, {CBand{24, 16, 0, 16}, CPixelCounting::on}, smallFrame());
    EXPECT_EQ(answer.failure, "a band was handed out before the rank had built its setting's tree");
    EXPECT_EQ(answer.failure.find("memory"), std::string::npos);
    EXPECT_TRUE(answer.band.image.rgb.empty());
}

// With the setting's tree, the band is the one its renderer traces, counts and all.
TEST(RankBandTest, ABandWithATreeIsTheRenderersBand)
{
    const CBatchSettings settings = smallFrame();
    CTreeSetting setting;
    setting.fenceSize = 20;
    setting.leafSize = 2;
    setting.depth = 10;
    CFenceCache scene;
    CSettingResult result = startSettingResult(setting, settings);
    CObject* fence = settingFence(scene, setting, settings, result);
    ASSERT_NE(fence, nullptr);
    CSettingTree tree;
    ASSERT_TRUE(buildSettingTree(fence, scene.lights(), setting, settings, CTreeMessages::discarded, tree, result));

    const rankProtocol::CBandOrder order{CBand{24, 16, 4, 11}, CPixelCounting::on};
    const CRankBand answer = traceRankBand(tree.renderer.get(), order, settings);
    ASSERT_EQ(answer.failure, "");
    const CRendering alone = tree.renderer->renderBand(order.band, 1, CPixelCounting::on);
    EXPECT_EQ(answer.band.image.rgb, alone.image.rgb);
    EXPECT_EQ(answer.band.counts.leafsVisited, alone.counts.leafsVisited);
    EXPECT_EQ(answer.band.counts.intersectionTests, alone.counts.intersectionTests);
    EXPECT_FALSE(answer.band.image.rgb.empty());
}

}  // namespace
