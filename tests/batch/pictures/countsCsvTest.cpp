/*
 * Checks that counts become comma-separated lines, one per row, and that none give empty text.
 */
#include "batch/pictures/countsCsv.h"

#include <gtest/gtest.h>

namespace {

TEST(CountsCsvTest, OneLinePerRowTopFirst)
{
    EXPECT_EQ(countsCsv({1, 2, 3, 40, 50, 60}, 3, 2), "1,2,3\n40,50,60\n");
    EXPECT_EQ(countsCsv({}, 0, 0), "");
}

}  // namespace
