#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/frameStatistics.h"
#include "support/stubObject.h"

namespace {

// Shared by all objects and nodes here; the expected results rest on the scripted t values and the
// plane, not on these bounds.
const CBoundingBox anyBox = makeBox(0.0f, 4.0f, 0.0f, 1.0f, 0.0f, 1.0f);
const float M = stubMiss;

// A list holding a stale entry, to show that traversal empties it first.
CHitList staleHits(CObject* object)
{
    CHitList hits;
    // 0.5 is nearer than any t scripted in the tables, so an entry left in place would win or
    // spoil the count instead of going unnoticed.
    hits.add(0.5f, object);
    return hits;
}

// Leaf

TEST(BSPLeafTraverseTest, KeepsTheNearestHitUpToTmax)
{
    const struct {
        const char* name;
        std::vector<float> ts;
        float tmin, tmax;
        // Also the index into the scene's objects, which are added in the order of ts.
        int winner;    // index into ts, or -1
        int hitTests;  // tests that found a hit: the nearest or not, within tmax or not
    } cases[] = {
        {"nearest of several", {5.0f, 3.0f, 4.0f}, 0.0f, 10.0f, 1, 3},
        {"equal t: first listed", {3.0f, 3.0f}, 0.0f, 10.0f, 0, 2},
        {"equal t after a farther one", {4.0f, 3.0f, 3.0f}, 0.0f, 10.0f, 1, 3},
        {"misses skipped", {M, 2.0f, M}, 0.0f, 10.0f, 1, 1},
        {"exactly at tmax kept", {10.0f}, 0.0f, 10.0f, 0, 1},
        {"nearest beyond tmax dropped", {10.5f, 11.0f}, 0.0f, 10.0f, -1, 2},
        {"one within tmax, one beyond", {11.0f, 9.0f}, 0.0f, 10.0f, 1, 2},
        {"before tmin accepted", {1.0f}, 5.0f, 10.0f, 0, 1},
        {"all miss", {M, M}, 0.0f, 10.0f, -1, 0},
        {"empty list", {}, 0.0f, 10.0f, -1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        for (float t : c.ts)
            scene.add(anyBox, t);
        // The leaf gets no lower bound from tmin: in "before tmin accepted" a hit at t = 1 is kept
        // although tmin is 5.
        CBSPLeaf leaf(scene.list(), anyBox);
        // The counters run on from case to case, so only differences across the one traversal mean
        // anything.
        const CFrameStatistics before = frameStatistics();
        const CTraversalCounts countsBefore = traversalCounts();

        CStubObject stale(anyBox);
        CHitList hits = staleHits(&stale);
        CRay ray(CVec3df(0.0f, 0.0f, 0.0f), CVec3df(1.0f, 0.0f, 0.0f));
        leaf.traverse(ray, hits, c.tmin, c.tmax);

        const CFrameStatistics after = frameStatistics();
        EXPECT_EQ(after.leafsVisited - before.leafsVisited, 1);
        EXPECT_EQ(after.intersectionTests - before.intersectionTests, (long long)c.ts.size());
        EXPECT_EQ(traversalCounts().hitTests - countsBefore.hitTests, c.hitTests);
        // Finding a hit must not end the loop over a leaf, since a later object may be nearer:
        // with 5, 3, 4 all three are asked and the second wins.
        for (const CStubObject& object : scene.objects)
            EXPECT_EQ(object.calls, 1);
        if (c.winner < 0) {
            EXPECT_EQ(hits.count, 0);
        } else {
            ASSERT_EQ(hits.count, 1);
            EXPECT_EQ(hits.hits[0].object, &scene.objects[c.winner]);
            EXPECT_EQ(hits.hits[0].t, c.ts[c.winner]);
        }
    }
}

// Internal node

enum Winner { none, back, front };

struct CSplitCase {
    const char* name;
    float ox;      // origin (ox, 0.5, 0.5); the plane is x = 2
    float dx, dy;  // direction (dx, dy, 0)
    // rayTmin is stored in the ray itself, while tmin and tmax are passed to traverse.
    float rayTmin, tmin, tmax;
    float backT, frontT;  // scripted hits of the one object in each leaf
    int backCalls, frontCalls;
    Winner winner;
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in place of
// its raw bytes.
void PrintTo(const CSplitCase& c, std::ostream* os) { *os << c.name; }

// The crossing lies at t = (2 - ox) / dx: 2 for ox = 0, dx = 1, and -2, behind the origin, for ox
// = 4, dx = 1. A leaf that should be skipped is often given the nearer hit, so a wrong visit
// changes the winner as well as the calls. On the plane, the hit at t = 9 shows that the one leaf
// visited is searched far along the interval.
const CSplitCase splitCases[] = {
    // Near and far by the side of the origin.
    {"below: near back hit ends the search", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 3.0f, 1, 0, back},
    {"below: near back misses, front follows", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, M, 3.0f, 1, 1, front},
    {"above: near front hit ends the search", 4.0f, -1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 3.0f, 1.0f, 0, 1, front},
    {"above: near front misses, back follows", 4.0f, -1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 3.0f, M, 1, 1, back},
    // The near leaf only reaches up to the crossing at t = 2.
    {"near hit beyond the crossing dropped, far hit", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 3.0f, 5.0f, 1, 1, front},
    {"near hit beyond the crossing dropped, far misses", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 3.0f, M, 1, 1, none},
    {"near hit exactly at the crossing kept", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 2.0f, 1.5f, 1, 0, back},
    // Crossings outside the interval.
    {"crossing beyond tmax: near only", 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.5f, M, 1.0f, 1, 0, none},
    {"crossing behind the origin: near only", 4.0f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, M, 0, 1, none},
    {"crossing before the ray's tmin: far only", 0.0f, 1.0f, 0.0f, 3.0f, 3.0f, 10.0f, 1.0f, 4.0f, 0, 1, front},
    // Parallel to the plane, off it.
    {"parallel below: back only", 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, M, 1.0f, 1, 0, none},
    {"parallel above: front only", 4.0f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 1.0f, M, 0, 1, none},
    {"parallel just outside the tolerance above: front only", 2.0f + 2e-5f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 1.0f, M,
     0, 1, none},
    // Origin on the plane: the side the ray heads for, over the whole interval.
    {"on the plane, parallel: back only", 2.0f + 5e-6f, 0.0f, 1.0f, 0.0f, 0.0f, 10.0f, 9.0f, 1.0f, 1, 0, back},
    {"on the plane, heading down: back only", 2.0f + 5e-6f, -1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 9.0f, 1.0f, 1, 0, back},
    {"on the plane, heading up: front only", 2.0f - 5e-6f, 1.0f, 0.0f, 0.0f, 0.0f, 10.0f, 1.0f, 9.0f, 0, 1, front},
};

class BSPInternalNodeTraverseTest : public testing::TestWithParam<CSplitCase> {};

TEST_P(BSPInternalNodeTraverseTest, VisitsNearThenFar)
{
    const CSplitCase& c = GetParam();
    // One object in each scene, so an object's call count tells whether its leaf was searched.
    CStubScene backScene, frontScene;
    CStubObject& backObject = backScene.add(anyBox, c.backT);
    CStubObject& frontObject = frontScene.add(anyBox, c.frontT);
    CPlane plane;
    plane.nx = 1.0f, plane.ny = 0.0f, plane.nz = 0.0f, plane.d = 2.0f;
    CBSPInternalNode node(plane, new CBSPLeaf(backScene.list(), anyBox), new CBSPLeaf(frontScene.list(), anyBox),
                          anyBox);

    CRay ray(CVec3df(c.ox, 0.5f, 0.5f), CVec3df(c.dx, c.dy, 0.0f));
    ray.tmin = c.rayTmin;
    CStubObject stale(anyBox);
    CHitList hits = staleHits(&stale);
    const CFrameStatistics before = frameStatistics();
    node.traverse(ray, hits, c.tmin, c.tmax);

    EXPECT_EQ(backObject.calls, c.backCalls);
    EXPECT_EQ(frontObject.calls, c.frontCalls);
    // Holds because each leaf has a single object; it also catches a leaf entered without its
    // object being asked.
    EXPECT_EQ(frameStatistics().leafsVisited - before.leafsVisited, c.backCalls + c.frontCalls);
    switch (c.winner) {
    case none:
        // The stale entry must be gone even when no leaf yields a hit.
        EXPECT_EQ(hits.count, 0);
        break;
    case back:
        // Asserted rather than expected, so that the first entry is not read from an empty list.
        ASSERT_EQ(hits.count, 1);
        EXPECT_EQ(hits.hits[0].object, &backObject);
        EXPECT_EQ(hits.hits[0].t, c.backT);
        break;
    case front:
        ASSERT_EQ(hits.count, 1);
        EXPECT_EQ(hits.hits[0].object, &frontObject);
        EXPECT_EQ(hits.hits[0].t, c.frontT);
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BSPInternalNodeTraverseTest, testing::ValuesIn(splitCases),
                         [](const testing::TestParamInfo<CSplitCase>& info) {
                             // Test names may hold no spaces or punctuation, so only letters and
                             // digits are kept; case names must still differ after that, as
                             // duplicates are rejected.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

}  // namespace

namespace {

// Two cubes along x under the surface area heuristic: the tree's plane is the
// first cube's far face x = 1, and each cube is listed on its own side only.
// A ray along x from x = -1 crosses the plane at t = 2. The first cube's
// answers stand for hits on its face at the plane, rounded to either side of
// the crossing, the second cube's for hits just past it or far beyond: the
// walk finds the nearest of the two wherever it lies, and a hit beyond its
// leaf's interval costs the far leaf's visit to be sure of it.
TEST(OwnSideTraverseTest, HitsOnTheSplitPlaneAreFoundOnTheSideThatListsThem)
{
    const float justBefore = 2.0f - 2.4e-7f, justAfter = 2.0f + 2.4e-7f, further = 2.0f + 4.8e-7f;
    const struct {
        const char* name;
        float firstT, secondT;
        int winner;  // 0 the first cube, 1 the second, -1 none
        int leafsVisited;
    } cases[] = {
        {"face hit before the crossing", justBefore, further, 0, 1},
        {"face hit exactly at the crossing", 2.0f, further, 0, 1},
        {"face hit past the crossing, nothing beyond", justAfter, M, 0, 2},
        {"face hit past the crossing, a farther one beyond", justAfter, further, 0, 2},
        {"face hit past the crossing, a nearer one beyond", further, justAfter, 1, 2},
        {"only the far cube", M, 5.0f, 1, 2},
        {"nothing", M, M, -1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CStubScene scene;
        CStubObject& first = scene.add(makeBox(0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f), c.firstT);
        CStubObject& second = scene.add(makeBox(9.0f, 10.0f, 0.0f, 1.0f, 0.0f, 1.0f), c.secondT);
        CSplitRule sah;
        sah.kind = CSplitRule::CKind::sah;
        std::unique_ptr<CBSPNode> root(buildTree(scene.list(), scene.bounds(), 1, 20, sah));
        const auto* node = dynamic_cast<const CBSPInternalNode*>(root.get());
        ASSERT_NE(node, nullptr);
        ASSERT_TRUE(node->ownSide);
        ASSERT_EQ(node->plane.d, 1.0f);
        ASSERT_EQ(listOf(node->back).size(), 1u);
        ASSERT_EQ(listOf(node->front).size(), 1u);

        CRayTracer tracer(scene.head(), 0, nullptr, std::move(root), CTreeTotals());
        CRay ray(CVec3df(-1.0f, 0.5f, 0.5f), CVec3df(1.0f, 0.0f, 0.0f));
        CHitList hits;
        const CFrameStatistics before = frameStatistics();
        tracer.intersect(ray, hits);
        EXPECT_EQ(frameStatistics().leafsVisited - before.leafsVisited, c.leafsVisited);
        if (c.winner < 0) {
            EXPECT_EQ(hits.count, 0);
            continue;
        }
        ASSERT_EQ(hits.count, 1);
        EXPECT_EQ(hits.hits[0].object, c.winner == 0 ? static_cast<CObject*>(&first) : &second);
        EXPECT_EQ(hits.hits[0].t, c.winner == 0 ? c.firstT : c.secondT);
    }
}

}  // namespace
