#include "bsp/uniformLines.h"

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/buildBSPTree.h"
#include "bsp/wholeBoxWalk.h"
#include "support/stubObject.h"

namespace {

const CBoundingBox flatBox = makeBox(-2.0f, 8.0f, 0.0f, 1.0f, 10.0f, 14.0f);  // faces of 4, 40 and 10

// Each line starts on the box's surface and runs into it along a unit
// direction; the faces are taken by their area and the directions by the
// cosine to the inward normal, whose mean under that weight is 2/3.
TEST(UniformLinesTest, StartOnTheSurfaceByAreaAndRunInwardByTheCosine)
{
    const CUniformLines lines(flatBox, 60000);
    const double low[3] = {-2.0, 0.0, 10.0}, high[3] = {8.0, 1.0, 14.0};
    double onFace[3] = {0, 0, 0};
    double cosine = 0.0;
    for (long long k = 0; k < lines.size(); ++k) {
        const CBoxLine line = lines.line(k);
        int face = -1;
        for (int a = 0; a < 3; ++a) {
            EXPECT_GE(line.origin[a], low[a]);
            EXPECT_LE(line.origin[a], high[a]);
            if (line.origin[a] == low[a] || line.origin[a] == high[a])
                face = a;
        }
        ASSERT_GE(face, 0) << "line " << k << " starts inside the box";
        const double inward = line.origin[face] == low[face] ? line.direction[face] : -line.direction[face];
        EXPECT_GE(inward, 0.0);
        EXPECT_NEAR(std::hypot(line.direction[0], line.direction[1], line.direction[2]), 1.0, 1e-12);
        EXPECT_TRUE(lineMeetsBox(line, flatBox));
        onFace[face] += 1.0;
        cosine += inward;
    }
    const double n = double(lines.size());
    EXPECT_NEAR(onFace[0] / n, 4.0 / 54.0, 0.01);
    EXPECT_NEAR(onFace[1] / n, 40.0 / 54.0, 0.01);
    EXPECT_NEAR(onFace[2] / n, 10.0 / 54.0, 0.01);
    EXPECT_NEAR(cosine / n, 2.0 / 3.0, 0.01);
}

// A line is a function of the seed and its index alone: the same in any
// set of lines over the box, another under another seed.
TEST(UniformLinesTest, ALineDependsOnItsSeedAndIndexAlone)
{
    const CUniformLines few(flatBox, 10), many(flatBox, 100000), other(flatBox, 10, uniformLineSeed + 1);
    for (const long long k : {0LL, 3LL, 9LL}) {
        SCOPED_TRACE(k);
        const CBoxLine a = few.line(k), b = many.line(k), c = other.line(k);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(a.origin[i], b.origin[i]);
            EXPECT_EQ(a.direction[i], b.direction[i]);
        }
        EXPECT_FALSE(a.origin[0] == c.origin[0] && a.origin[1] == c.origin[1] && a.origin[2] == c.origin[2]);
    }
    // The first line of seed 1 through the unit cube, worked out apart from
    // the code from SplitMix64's numbers 1 to 6 (0.5666, 0.7458, 0.9710,
    // 0.4444, 0.4443, 0.7629): the low y face, at x 0.444, z 0.971.
    const CBoxLine first = CUniformLines(makeBox(0, 1, 0, 1, 0, 1), 1).line(0);
    const double origin[3] = {0.4443592170557721, 0.0, 0.9710027535867962};
    const double direction[3] = {-0.6643455198782496, 0.7454765584333567, 0.05394192288059709};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(first.origin[i], origin[i], 1e-15);
        EXPECT_NEAR(first.direction[i], direction[i], 1e-14);
    }
}

TEST(UniformLinesTest, LineMeetsBoxOnlyAheadOfItsOrigin)
{
    const CBoundingBox unit = makeBox(0, 1, 0, 1, 0, 1);
    const struct {
        const char* name;
        CBoxLine line;
        bool meets;
    } cases[] = {
        {"through the middle", {{-1, 0.5, 0.5}, {1, 0, 0}}, true},
        {"away from the box", {{-1, 0.5, 0.5}, {-1, 0, 0}}, false},
        {"along a face", {{-1, 1, 0.5}, {1, 0, 0}}, true},
        {"parallel outside", {{-1, 1.5, 0.5}, {1, 0, 0}}, false},
        {"touching an edge", {{-1, 1, 0.5}, {0.5 * M_SQRT2, -0.5 * M_SQRT2, 0}}, true},
        {"past the edge", {{-1, 0.99, 0.5}, {0.5 * M_SQRT2, -0.5 * M_SQRT2, 0}}, false},
        {"starting inside", {{0.5, 0.5, 0.5}, {0, 0, -1}}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineMeetsBox(c.line, unit), c.meets) << c.name;
}

// The walk descends only into cells whose parent the line meets: it finds
// every cell that testing each cell of the tree on its own finds.
TEST(WholeBoxWalkTest, FindsTheCellsThatTestingEveryCellFinds)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> place(0.0f, 10.0f);
    CStubScene scene;
    for (int i = 0; i < 50; ++i) {
        const float x = place(random), y = place(random), z = place(random);
        scene.add(makeBox(x, x + 0.6f, y, y + 0.1f, z, z + 1.2f));
    }
    for (const CSplitRule::CKind kind : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
        CSplitRule rule;
        rule.kind = kind;
        const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 2, 12, rule));
        struct CCell {
            CBoundingBox box;
            int objects;
        };
        std::vector<CCell> cells;
        for (const CLeafAt& at : leavesOf(root.get()))
            cells.push_back({at.leaf->box, int(at.leaf->objects->size())});
        const CWholeBoxWalk walk(pointerTreeCells(root.get()));
        const CUniformLines lines(root->box, 3000);
        long long visits = 0;
        for (long long k = 0; k < lines.size(); ++k) {
            const CBoxLine line = lines.line(k);
            CLineCells expected;
            for (const CCell& cell : cells) {
                if (lineMeetsBox(line, cell.box)) {
                    ++expected.leafVisits;
                    expected.tests += cell.objects;
                }
            }
            const CLineCells met = walk.follow(line);
            ASSERT_EQ(met.leafVisits, expected.leafVisits) << "line " << k;
            ASSERT_EQ(met.tests, expected.tests) << "line " << k;
            EXPECT_GE(met.traversals, met.leafVisits > 1 ? 1 : 0);
            visits += met.leafVisits;
        }
        EXPECT_GT(visits, 2 * lines.size()) << "the lines should cross more than a leaf or two";
    }
}

TEST(WholeBoxWalkTest, ATreeOfOneLeafIsMetByEveryLine)
{
    CStubScene scene;
    scene.add(makeBox(0, 1, 0, 1, 0, 1));
    scene.add(makeBox(2, 3, 0, 1, 0, 1));
    const std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 5, 20));
    const CWholeBoxWalk walk(pointerTreeCells(root.get()));
    const CUniformLines lines(root->box, 100);
    for (long long k = 0; k < lines.size(); ++k) {
        const CLineCells met = walk.follow(lines.line(k));
        EXPECT_EQ(met.traversals, 0);
        EXPECT_EQ(met.leafVisits, 1);
        EXPECT_EQ(met.tests, 2);
    }
    EXPECT_EQ(CWholeBoxWalk(pointerTreeCells(nullptr)).follow(lines.line(0)).leafVisits, 0);
}

}  // namespace
