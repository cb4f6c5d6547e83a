/*
 * Checks that what one rank encodes for another decodes to the same values: build orders, band
 * orders, the stop value, the numbers of a traced band and a failure's text. Each test passes an
 * encoder's result straight to its decoder, so no MPI job is needed. Frame width and height, and
 * for a finished band the counting mode, are handed to the decoder by the caller, who must use the
 * values the band was made with.
 */
#include "batch/ranks/rankProtocol.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/frameStatisticsEqual.h"

namespace {

using namespace rankProtocol;

TEST(RankProtocolTest, OrdersComeBackAsTheySetOut)
{
    // The settings reach both ends of int and vary the flags, scene and rule, so a field that is
    // dropped or narrowed makes the comparison below fail.
    for (const CTreeSetting& setting :
         {CTreeSetting{500, 5, 20}, CTreeSetting{1, INT_MIN, INT_MAX},
          CTreeSetting{7, 3, 9, false, CSceneKind::clusters, CSplitRule::CKind::sah},
          CTreeSetting{8, 2, 1, false, CSceneKind::scatter, CSplitRule::CKind::midpoint},
          CTreeSetting{500, 5, 20, true, CSceneKind::scatter, CSplitRule::CKind::sah},
          // sah's own leaf and depth, and its own leaf under a depth given.
          CTreeSetting{500, 1, 20, true, CSceneKind::fence, CSplitRule::CKind::sah, true},
          CTreeSetting{500, 1, 12, false, CSceneKind::fence, CSplitRule::CKind::sah, true}}) {
        const CTreeSetting back = decodeBuild(encodeBuild(setting));
        EXPECT_TRUE(back == setting) << setting.fenceSize << " " << setting.leafSize << " " << setting.depth;
    }
    for (const CPixelCounting counting : {CPixelCounting::off, CPixelCounting::on}) {
        const CBandOrder back = decodeBand(encodeBand({{300, 200, 16, 40}, counting}), 300, 200);
        EXPECT_EQ(back.band.width, 300);
        EXPECT_EQ(back.band.height, 200);
        EXPECT_EQ(back.band.firstRow, 16);
        EXPECT_EQ(back.band.endRow, 40);
        EXPECT_EQ(back.counting, counting);
    }
    EXPECT_EQ(decodeStop(encodeStop(1)), 1);
}

TEST(RankProtocolTest, ABandsNumbersComeBackWithRoomForItsPixelsAndCounts)
{
    CRendering band;
    band.band = {7, 50, 10, 13};
    band.threads = 3;
    band.statistics.shadeRays = 21;
    band.statistics.shadowTestRays = 17;
    band.statistics.intersectionTests = 1LL << 40;  // beyond int
    band.statistics.leafsVisited = 99;
    // Every number of every kind its own, so that a swap shows.
    long long n = 1000;
    for (CRayKindCounts& k : band.statistics.kinds) {
        // The first kind gets 1001, 1002, 1003, 2^41 + 1004 and 1005, the next starts at 1006; the
        // fourth number does not fit in 32 bits.
        k = {n + 1, n + 2, n + 3, (1LL << 41) + n + 4, n + 5};
        n += 5;
    }
    for (const CPixelCounting counting : {CPixelCounting::off, CPixelCounting::on}) {
        const CRendering back = decodeBandDone(encodeBandDone(band), 7, 50, counting);
        EXPECT_EQ(back.band.firstRow, 10);
        EXPECT_EQ(back.band.endRow, 13);
        EXPECT_EQ(back.threads, 3);
        EXPECT_EQ(back.statistics, band.statistics);
        EXPECT_EQ(back.image.width, 7);
        EXPECT_EQ(back.image.height, 3);
        // Rows 10 up to but not including 13 at width 7 make 3 * 7 = 21 pixels; with counting off
        // the vectors stay empty.
        EXPECT_EQ(back.counts.leafsVisited.size(), counting == CPixelCounting::on ? 21u : 0u);
        EXPECT_EQ(back.counts.intersectionTests.size(), counting == CPixelCounting::on ? 21u : 0u);
    }
    // Rows that run backwards make an empty band, not a negative size.
    CRendering backwards = band;
    // Here endRow - firstRow is 10 - 13 = -3, which must come out as height 0.
    backwards.band = {7, 50, 13, 10};
    EXPECT_EQ(decodeBandDone(encodeBandDone(backwards), 7, 50, CPixelCounting::on).image.height, 0);
}

TEST(RankProtocolTest, AFailuresTextComesBackWholeAndStopsAtItsEnd)
{
    const std::string text = "BSP tree too large: more than 16777216 leaves; lower --depth or raise --leaf";
    EXPECT_EQ(decodeFailure(encodeFailure(text)), text);
    EXPECT_EQ(decodeFailure(encodeFailure("")), "");
    EXPECT_EQ(decodeFailure({'a', 'b'}), "ab");  // no end sent: what came
    EXPECT_EQ(decodeFailure({'a', '\0', 'b'}), "a");
}

}  // namespace
