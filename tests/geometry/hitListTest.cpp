/*
 * Checks CHitList as a list of at most ten hits: adding keeps the order, an eleventh add throws
 * without changing the count, and copyFrom takes over the count and only the entries below it. The
 * fixture alternates the addresses of two squares through the hits, so a mixed-up object pointer
 * shows just as a wrong t does.
 */
#include "geometry/hitList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "geometry/material.h"
#include "geometry/square.h"
#include "maths/fatalError.h"
#include "maths/matrix4.h"

namespace {

class HitListTest : public ::testing::Test {
protected:
    CMaterial material;
    CSquare first{CMatrix4(), material};
    CSquare second{translation(CVec3df(2.0f, 0.0f, 0.0f)), material};

    CObject* objectFor(int i) { return (i % 2 == 0) ? static_cast<CObject*>(&first) : &second; }

    // A list holding n hits with t = 1, 2, ... and alternating objects.
    CHitList filled(int n)
    {
        CHitList list;
        for (int i = 0; i < n; ++i)
            list.add(float(i + 1), objectFor(i));
        return list;
    }
};

TEST_F(HitListTest, TenHitsFitInTheOrderAdded)
{
    const CHitList list = filled(CHitList::capacity);
    ASSERT_EQ(list.count, 10);
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.hits[i].t, float(i + 1));
        EXPECT_EQ(list.hits[i].object, objectFor(i));
    }
}

TEST_F(HitListTest, TheEleventhHitIsFatal)
{
    CHitList list = filled(10);
    EXPECT_THAT([&] { list.add(11.0f, &first); }, testing::ThrowsMessage<CFatalError>(testing::StrEq("Too many hits!")));
    EXPECT_EQ(list.count, 10) << "nothing written past the list";
}

TEST_F(HitListTest, CopyFromTakesCountAndValidEntriesOnly)
{
    const struct {
        int sourceCount;
        // The pairs cover an empty source, a full one into an empty target, and both longer and
        // shorter targets.
        int targetCount;
    } cases[] = {{0, 4}, {3, 5}, {10, 0}, {2, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sourceCount << " into " << c.targetCount);
        CHitList source = filled(c.sourceCount);
        CHitList target;
        // Target values start at 100 while source values stop at 10, so old and copied entries
        // cannot be confused. For {2, 10}, entries 2 to 9 must still read 102 to 109.
        for (int i = 0; i < c.targetCount; ++i)
            target.add(100.0f + float(i), &second);

        target.copyFrom(source);

        EXPECT_EQ(target.count, c.sourceCount);
        for (int i = 0; i < c.sourceCount; ++i) {
            EXPECT_EQ(target.hits[i].t, source.hits[i].t);
            EXPECT_EQ(target.hits[i].object, source.hits[i].object);
        }
        // Entries past the new count are left as they were.
        for (int i = c.sourceCount; i < c.targetCount; ++i) {
            EXPECT_EQ(target.hits[i].t, 100.0f + float(i));
            EXPECT_EQ(target.hits[i].object, &second);
        }
        EXPECT_EQ(source.count, c.sourceCount);
    }
}

}  // namespace
