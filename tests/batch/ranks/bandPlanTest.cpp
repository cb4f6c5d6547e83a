#include "batch/ranks/bandPlan.h"

#include <gtest/gtest.h>

namespace {

struct CPlanCase {
    int height, ranks, threads;
    std::size_t bands;  // how many bands the frame is cut into
};

TEST(BandPlanTest, BandsCoverEveryRowOnceTopFirst)
{
    const CPlanCase cases[] = {
        {1080, 4, 1, 32},  // eight bands per rank
        {1080, 8, 1, 64},
        {1080, 1, 1, 8},
        {1081, 4, 1, 32},  // the last band takes what is left
        {200, 2, 8, 13},   // at least two rows per thread
        {3, 4, 1, 2},      // fewer rows than ranks
        {1, 16, 4, 1},
        {16384, 1024, 1, 8192},
    };
    for (const CPlanCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " rows, " << c.ranks << " ranks x " << c.threads);
        const std::vector<CBand> bands = frameBands(300, c.height, c.ranks, c.threads);
        EXPECT_EQ(bands.size(), c.bands);
        int nextEnd = c.height;
        for (const CBand& band : bands) {
            EXPECT_EQ(band.width, 300);
            EXPECT_EQ(band.height, c.height);
            EXPECT_EQ(band.endRow, nextEnd);
            EXPECT_GT(band.rows(), 0);
            nextEnd = band.firstRow;
        }
        EXPECT_EQ(nextEnd, 0);
    }
}

}  // namespace
