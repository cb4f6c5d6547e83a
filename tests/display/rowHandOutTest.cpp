#include "display/rowHandOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

struct CHandOutCase {
    int firstRow, endRow, workers;
};

// One row, an odd number, an odd first row, more workers than rows, no rows,
// and a full frame on every core.
const CHandOutCase handOutCases[] = {
    {0, 1, 1}, {0, 1, 4}, {0, 7, 3}, {3, 10, 2}, {1, 2, 3}, {0, 5, 16}, {5, 5, 2}, {0, 45, 5}, {7, 30, 5},
    {0, 1080, 15}, {1, 1080, 15}, {0, 1080, 1}, {10, 31, 64},
};

std::vector<CRowRange> allRanges(CRowHandOut& handOut)
{
    std::vector<CRowRange> ranges;
    for (CRowRange range = handOut.next(); !range.empty(); range = handOut.next())
        ranges.push_back(range);
    return ranges;
}

// The ranges tile the band in order, pair rows wherever the band lets them,
// and grow short towards the end so that no worker is left with a long range
// while the others have nothing more to do.
TEST(RowHandOutTest, RangesTileTheBandInPairedRowsShorteningToTheEnd)
{
    for (const CHandOutCase& c : handOutCases) {
        SCOPED_TRACE(testing::Message() << "rows " << c.firstRow << " to " << c.endRow << ", " << c.workers
                                        << " workers");
        CRowHandOut handOut(c.firstRow, c.endRow, c.workers);
        const std::vector<CRowRange> ranges = allRanges(handOut);
        int next = c.firstRow;
        for (std::size_t r = 0; r < ranges.size(); ++r) {
            const CRowRange& range = ranges[r];
            SCOPED_TRACE(testing::Message() << "range " << range.firstRow << " to " << range.endRow);
            ASSERT_EQ(range.firstRow, next);
            ASSERT_GT(range.endRow, range.firstRow);
            if (r > 0) {
                EXPECT_EQ(range.firstRow % 2, 0);
            }
            if (range.endRow != c.endRow) {
                EXPECT_EQ(range.endRow % 2, 0);
            }
            next = range.endRow;
        }
        EXPECT_EQ(next, c.endRow);
        // Empty from then on, whoever asks.
        EXPECT_TRUE(handOut.next().empty());

        const int rows = c.endRow - c.firstRow;
        if (rows >= 32 * c.workers) {
            // Not one row pair at a time from the start, nor one range for a whole share...
            EXPECT_GT(ranges.front().endRow - ranges.front().firstRow, 2);
            EXPECT_LE(ranges.front().endRow - ranges.front().firstRow, rows / c.workers);
            // ...but the last range of each worker is a pair of rows at most.
            for (std::size_t r = ranges.size() - std::size_t(c.workers); r < ranges.size(); ++r)
                EXPECT_LE(ranges[r].endRow - ranges[r].firstRow, 2) << "range " << ranges[r].firstRow;
        }
    }
}

// Workers asking at once share the band: every row goes to exactly one.
TEST(RowHandOutTest, WorkersAskingAtOnceGetEveryRowOnce)
{
    const int workers = 8, firstRow = 3, endRow = 4003;
    CRowHandOut handOut(firstRow, endRow, workers);
    std::vector<std::vector<CRowRange>> taken(workers);
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w)
        threads.emplace_back([&handOut, &taken, w] { taken[std::size_t(w)] = allRanges(handOut); });
    for (std::thread& thread : threads)
        thread.join();

    std::vector<int> times(endRow, 0);
    for (const std::vector<CRowRange>& ranges : taken)
        for (const CRowRange& range : ranges)
            for (int row = range.firstRow; row < range.endRow; ++row)
                ++times[std::size_t(row)];
    for (int row = 0; row < endRow; ++row)
        ASSERT_EQ(times[std::size_t(row)], row < firstRow ? 0 : 1) << "row " << row;
}

TEST(RowHandOutTest, StopHandsOutNothingMore)
{
    CRowHandOut handOut(0, 100, 3);
    const CRowRange first = handOut.next();
    EXPECT_FALSE(first.empty());
    handOut.stop();
    EXPECT_TRUE(handOut.next().empty());
    EXPECT_TRUE(handOut.next().empty());
}

}  // namespace
