#include "tracer/uniformLineMeans.h"

#include <gtest/gtest.h>

#include "output/silentStandardOutput.h"
#include "scenes/tracedScene.h"
#include "bsp/bspLeaf.h"
#include "tracer/rayTracer.h"

namespace {

CSplitRule ruleOf(CSplitRule::CKind kind)
{
    CSplitRule rule;
    rule.kind = kind;
    return rule;
}

struct CScene {
    CSceneKind kind;
    int count;
};

// The lines' means are sums of integers: the same on any number of
// threads, and the calling thread's counters are left as they were, so that
// a frame's statistics count nothing of them. Whether a line hits something
// is the scene's and not the tree's: every tree of a scene finds the same
// lines hitting.
TEST(UniformLineMeansTest, TheSameOnAnyThreadsAndHitsThatNoTreeChanges)
{
    for (const CScene scene : {CScene{CSceneKind::fence, 200}, CScene{CSceneKind::clusters, 800}}) {
        SCOPED_TRACE(sceneKindName(scene.kind));
        CSceneChoice choice;
        choice.kind = scene.kind;
        choice.count = scene.count;
        long long hitting = -1;
        for (const CSplitRule::CKind kind : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
            SCOPED_TRACE(kind == CSplitRule::CKind::sah ? "sah" : "midpoint");
            for (const int leaf : {1, 6}) {
                const CSilentStandardOutput silence;
                CTracedScene traced(choice, leaf, 18, ruleOf(kind));
                const CUniformLines lines(traced.tracer->root->box, 20000);
                const CTraversalCounts before = traversalCounts();
                const CUniformLineMeans one = uniformLineMeans(*traced.tracer, lines, 1);
                const CTraversalCounts after = traversalCounts();
                EXPECT_EQ(after.leafsVisited, before.leafsVisited);
                EXPECT_EQ(after.intersectionTests, before.intersectionTests);
                EXPECT_EQ(after.hitTests, before.hitTests);
                for (const int threads : {2, 7}) {
                    const CUniformLineMeans many = uniformLineMeans(*traced.tracer, lines, threads);
                    EXPECT_TRUE(many == one) << threads << " threads";
                }
                EXPECT_EQ(one.lines, 20000);
                EXPECT_GT(one.linesHitting, 0);
                EXPECT_LT(one.linesHitting, one.lines);
                if (hitting >= 0) {
                    EXPECT_EQ(one.linesHitting, hitting) << "leaf " << leaf;
                }
                hitting = one.linesHitting;
                // Every line meets a leaf at least; the ray's walk may visit leaves
                // the line does not cross (a crossing before the node's part of
                // the ray sends it into both children), so no order holds
                // between the two.
                EXPECT_GT(one.firstHitLeafVisits, 0.0);
                EXPECT_GE(one.wholeBoxLeafVisits, 1.0);
            }
        }
    }
}

TEST(UniformLineMeansTest, NoLinesGiveNothing)
{
    CSceneChoice choice;
    choice.count = 10;
    const CSilentStandardOutput silence;
    CTracedScene traced(choice, 5, 20, CSplitRule());
    EXPECT_TRUE(uniformLineMeans(*traced.tracer, CUniformLines(traced.tracer->root->box, 0), 4) == CUniformLineMeans());
}

}  // namespace
