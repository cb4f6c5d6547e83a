/*
 * Checks the box type by writing its six public bounds directly and comparing them exactly, with
 * no tolerance. The helpers convert between a box and a flat array in one shared order, so a case
 * is a single brace list and a failure shows all six numbers. Tests that change a box start from
 * known bounds, call one operation and compare the whole result, which also catches a bound that
 * should have stayed put.
 */
#include "geometry/boundingBox.h"

#include <array>

#include <gtest/gtest.h>

#include "support/xyz.h"

namespace {

using Fields = std::array<float, 6>;  // xmin, xmax, ymin, ymax, zmin, zmax

Fields fields(const CBoundingBox& b) { return {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax}; }

// Writes the bounds as given, without ordering them, so it can also build the inverted box that
// kEmpty describes.
CBoundingBox boxOf(const Fields& f)
{
    CBoundingBox b;
    b.xmin = f[0];
    b.xmax = f[1];
    b.ymin = f[2];
    b.ymax = f[3];
    b.zmin = f[4];
    b.zmax = f[5];
    return b;
}

// Each minimum lies above its maximum, so merging works without a special case: min(1e30, -1) is
// -1 and max(-1e30, 1) is 1.
const Fields kEmpty = {1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f};

TEST(BoundingBoxTest, DefaultIsTheEmptyBox)
{
    EXPECT_EQ(fields(CBoundingBox()), kEmpty);
}

TEST(BoundingBoxTest, SetFromPointsTakesPerAxisMinimaAndMaxima)
{
    // The old bounds enclose both points, so a version that only grew the box would keep -9 to 9
    // and fail.
    CBoundingBox box = boxOf({-9, 9, -9, 9, -9, 9});
    box.setFromPoints(CVec3df(3.0f, -1.0f, 5.0f), CVec3df(1.0f, 2.0f, -4.0f));
    EXPECT_EQ(fields(box), (Fields{1, 3, -1, 2, -4, 5}));

    box.setFromPoints(CVec3df(1.0f, 2.0f, 3.0f), CVec3df(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(fields(box), (Fields{1, 1, 2, 2, 3, 3}));
}

TEST(BoundingBoxTest, LongestAxisPrefersXThenYOnTies)
{
    const struct {
        Xyz extents;
        int expected;
    } cases[] = {
        {{2, 2, 2}, 0}, {{3, 1, 3}, 0}, {{3, 3, 1}, 0}, {{1, 3, 3}, 1},
        {{1, 3, 2}, 1}, {{1, 2, 3}, 2}, {{2, 1, 3}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.extents[0] << "," << c.extents[1] << "," << c.extents[2]);
        // The minima differ per axis so that comparing maxima instead of extents is caught:
        // extents 3, 1, 3 give maxima 2, 6, 3, where y would win wrongly.
        const CBoundingBox box = boxOf({-1, c.extents[0] - 1, 5, c.extents[1] + 5, 0, c.extents[2]});
        EXPECT_EQ(box.longestAxis(), c.expected);
    }
    // All three extents are -2e30 and tie.
    EXPECT_EQ(CBoundingBox().longestAxis(), 0);
}

TEST(BoundingBoxTest, CornerFlagsPickMaximaPerBit)
{
    const CBoundingBox box = boxOf({1, 2, 3, 4, 5, 6});
    // Bit 0 picks x, bit 1 picks y and bit 2 picks z: flags 5 is binary 101, giving xmax, ymin,
    // zmax, or {2, 3, 6}.
    const Xyz expected[8] = {
        {1, 3, 5}, {2, 3, 5}, {1, 4, 5}, {2, 4, 5}, {1, 3, 6}, {2, 3, 6}, {1, 4, 6}, {2, 4, 6},
    };
    for (int flags = 0; flags < 8; ++flags) {
        SCOPED_TRACE(flags);
        EXPECT_EQ(xyz(box.corner(flags)), expected[flags]);
        // Higher bits are ignored.
        EXPECT_EQ(xyz(box.corner(flags + 8)), expected[flags]);
        EXPECT_EQ(xyz(box.corner(flags + 64)), expected[flags]);
    }
}

TEST(BoundingBoxTest, MergeGrowsToTheUnion)
{
    const Fields a = {-1, 1, 0, 2, 5, 6};
    const struct {
        const char* name;
        Fields into, other, expected;
    } cases[] = {
        {"into the empty box", kEmpty, a, a},
        {"the empty box into a box", a, kEmpty, a},
        {"into itself", a, a, a},
        {"overlapping", a, {0, 3, -2, 1, 4, 7}, {-1, 3, -2, 2, 4, 7}},
        {"disjoint", a, {10, 11, 10, 11, 10, 11}, {-1, 11, 0, 11, 5, 11}},
        {"inside", a, {-0.5f, 0.5f, 1, 1.5f, 5.5f, 5.75f}, a},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CBoundingBox box = boxOf(c.into);
        box.merge(boxOf(c.other));
        EXPECT_EQ(fields(box), c.expected);
    }
}

TEST(BoundingBoxTest, MergeOfASequenceIntoTheEmptyBoxGivesTheirUnion)
{
    CBoundingBox scene;
    scene.merge(boxOf({0, 1, 0, 1, 0, 1}));
    // Flat in z, yet it still counts: after this merge the bounds are 0 to 3, -1 to 1 and 0 to 1.
    scene.merge(boxOf({2, 3, -1, 0.5f, 0, 0}));
    scene.merge(boxOf({-4, -3, 0, 0, 8, 9}));
    EXPECT_EQ(fields(scene), (Fields{-4, 3, -1, 1, 0, 9}));
}

}  // namespace
