#include "scenes/sceneChoice.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/clusterScene.h"
#include "scenes/fence.h"
#include "display/camera.h"
#include "geometry/object.h"
#include "geometry/square.h"

namespace {

// A scene's chain owned by one test.
struct CChain {
    CObject* head;
    explicit CChain(const CSceneChoice& choice) : head(buildSceneChain(choice)) {}
    ~CChain() { freeFence(head); }
    CChain(const CChain&) = delete;
    CChain& operator=(const CChain&) = delete;

    std::vector<CObject*> objects() const
    {
        std::vector<CObject*> all;
        for (CObject* object = head; object != nullptr; object = object->next)
            all.push_back(object);
        return all;
    }
};

// FNV-1a over the bits of every object's transform, box and material, in
// chain order.
std::uint64_t chainHash(const CChain& chain)
{
    std::uint64_t hash = 14695981039346656037u;
    const auto add = [&hash](const float* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t bits;
            std::memcpy(&bits, &values[i], sizeof bits);
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211u;
            }
        }
    };
    for (const CObject* object : chain.objects()) {
        add(static_cast<const CSquare*>(object)->transform.m, 16);
        const float box[6] = {object->box.xmin, object->box.xmax, object->box.ymin,
                              object->box.ymax, object->box.zmin, object->box.zmax};
        add(box, 6);
        const float material[4] = {object->material.diffuse.r, object->material.diffuse.g, object->material.shininess,
                                   object->material.reflectivity};
        add(material, 4);
    }
    return hash;
}

// A point as the start view's camera sees it: its distance along the line of
// sight, and where it falls on a 300 x 200 image, -1 to 1 across and up.
struct CViewPoint {
    float depth, x, y;
};

CViewPoint inStartView(const CVec3df& point)
{
    const CCamera camera = startCamera();
    const CVec3df d = point - camera.eye;
    const float depth = -d.dot(camera.w);
    const float halfUp = 0.3152988f;  // tan(17.5 degrees)
    return {depth, d.dot(camera.u) / depth / (1.5f * halfUp), d.dot(camera.v) / depth / halfUp};
}

CSceneChoice choiceOf(CSceneKind kind, int count, std::uint32_t seed)
{
    CSceneChoice choice;
    choice.kind = kind;
    choice.count = count;
    choice.seed = seed;
    return choice;
}

// The same numbers give the same list of objects, bit for bit, in every build
// (clang, g++, the sanitizer build): the hashes are written down here once.
// The random scenes' were written anew when their squares moved into the
// start view.
TEST(SceneChoiceTest, EachSceneIsTheSameObjectListInEveryBuild)
{
    const struct {
        CSceneKind kind;
        int count;
        std::uint32_t seed;
        std::uint64_t hash;
    } cases[] = {
        {CSceneKind::fence, 500, 1, 7299652878251546615u},
        {CSceneKind::fence, 500, 99, 7299652878251546615u},
        {CSceneKind::scatter, 500, 1, 3537150454615265310u},
        {CSceneKind::scatter, 500, 2, 1611231290692128706u},
        {CSceneKind::scatter, 3, 0, 1175667500359225825u},
        {CSceneKind::clusters, 500, 1, 544707213834350366u},
        {CSceneKind::clusters, 4, maxSceneSeed, 12483411841434311121u},
        {CSceneKind::clusters, 20000, 7, 6760805823807079453u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << sceneKindName(c.kind) << " " << c.count << " seed " << c.seed);
        const CChain chain(choiceOf(c.kind, c.count, c.seed));
        EXPECT_EQ(chain.objects().size(), std::size_t(c.count) + 1);
        EXPECT_EQ(chainHash(chain), c.hash);
    }
}

// Random squares facing a world axis, whatever their turn: each one's world
// box holds its four corners, and the last object is the fence's floor.
TEST(SceneChoiceTest, RandomSquaresLieInTheirRegionWithExactBoxes)
{
    for (const CSceneKind kind : {CSceneKind::scatter, CSceneKind::clusters}) {
        SCOPED_TRACE(sceneKindName(kind));
        const int count = 300;
        const CChain chain(choiceOf(kind, count, 5));
        const CChain fence(choiceOf(CSceneKind::fence, count, 5));
        const std::vector<CObject*> objects = chain.objects();
        int facing[3] = {0, 0, 0};
        for (int k = 0; k < count; ++k) {
            const CSquare& square = static_cast<const CSquare&>(*objects[std::size_t(k)]);
            const CBoundingBox& box = square.box;
            for (const float cx : {-0.5f, 0.5f})
                for (const float cy : {-0.5f, 0.5f}) {
                    const CVec3df corner = transformPoint(square.transform, CVec3df(cx, cy, 0.0f));
                    EXPECT_TRUE(corner[0] >= box.xmin - 1e-5f && corner[0] <= box.xmax + 1e-5f && corner[1] >= box.ymin - 1e-5f &&
                                corner[1] <= box.ymax + 1e-5f && corner[2] >= box.zmin - 1e-5f &&
                                corner[2] <= box.zmax + 1e-5f)
                        << "square " << k;
                }
            const float thickness[3] = {box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin};
            for (int axis = 0; axis < 3; ++axis)
                facing[axis] += thickness[axis] < 1e-4f;
            // Over the floor, in front of the start view's camera.
            EXPECT_GE(box.ymin, 0.0f);
            const CViewPoint seen = inStartView(transformPoint(square.transform, CVec3df(0.0f, 0.0f, 0.0f)));
            EXPECT_GE(seen.depth, 3.0f) << "square " << k;
            EXPECT_LE(seen.depth, 63.0f) << "square " << k;
            EXPECT_EQ(square.material.shininess, fenceMaterial.shininess);
        }
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GT(facing[axis], count / 5) << "squares facing axis " << axis;
        const CSquare& floor = static_cast<const CSquare&>(*objects.back());
        const CSquare& fenceFloor = static_cast<const CSquare&>(*fence.objects().back());
        EXPECT_EQ(std::memcmp(floor.transform.m, fenceFloor.transform.m, sizeof floor.transform.m), 0);
        EXPECT_EQ(floor.material.shininess, floorMaterial.shininess);
    }
}

// The random scenes fill the start view: the scatter's squares stand in
// every part of its 300 x 200 image (of a few hundred, the lowest parts show
// the floor, over which few of the view's points lie), and each cluster
// stands in it, large enough to see (the clusters once lay along the fence's
// whole length and showed as dots on the horizon).
TEST(SceneChoiceTest, TheRandomScenesFillTheStartView)
{
    for (const int count : {2000, 20000}) {
        SCOPED_TRACE(count);
        const CChain scatter(choiceOf(CSceneKind::scatter, count, 3));
        const std::vector<CObject*> squares = scatter.objects();
        bool part[4][6] = {};
        for (std::size_t k = 0; k + 1 < squares.size(); ++k) {
            const CViewPoint seen = inStartView(transformPoint(static_cast<const CSquare*>(squares[k])->transform, CVec3df(0.0f, 0.0f, 0.0f)));
            ASSERT_LE(std::abs(seen.x), 1.0f) << "square " << k << " out of the image";
            ASSERT_LE(std::abs(seen.y), 1.0f) << "square " << k << " out of the image";
            part[std::min(3, int((seen.y + 1.0f) * 2.0f))][std::min(5, int((seen.x + 1.0f) * 3.0f))] = true;
        }
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 6; ++column)
                EXPECT_TRUE(part[row][column]) << "no square in the image's part " << column << ", " << row;

        // A cluster's squares lie within its cube; the cube's centre is the middle of its squares' extent.
        const CChain clusters(choiceOf(CSceneKind::clusters, count, 3));
        const std::vector<CObject*> objects = clusters.objects();
        const int groups = clusterCount(count);
        for (int c = 0; c < groups; ++c) {
            CBoundingBox cube = objects[std::size_t(c)]->box;
            for (std::size_t k = std::size_t(c); k + 1 < objects.size(); k += std::size_t(groups))
                cube.merge(objects[k]->box);
            const CViewPoint seen = inStartView(
                CVec3df(0.5f * (cube.xmin + cube.xmax), 0.5f * (cube.ymin + cube.ymax), 0.5f * (cube.zmin + cube.zmax)));
            EXPECT_LE(std::abs(seen.x), 1.0f) << "cluster " << c;
            EXPECT_LE(std::abs(seen.y), 1.0f) << "cluster " << c;
            // Its side in pixels of the 200 rows.
            EXPECT_GT((cube.xmax - cube.xmin) / seen.depth / 0.3152988f * 100.0f, 20.0f) << "cluster " << c;
            EXPECT_GE(cube.ymin, 0.0f) << "cluster " << c;
        }
    }
}

TEST(SceneChoiceTest, SeedsAndCountsMakeDifferentScenes)
{
    for (const CSceneKind kind : {CSceneKind::scatter, CSceneKind::clusters}) {
        SCOPED_TRACE(sceneKindName(kind));
        const std::uint64_t first = chainHash(CChain(choiceOf(kind, 100, 1)));
        EXPECT_EQ(chainHash(CChain(choiceOf(kind, 100, 1))), first);
        EXPECT_NE(chainHash(CChain(choiceOf(kind, 100, 2))), first);
        EXPECT_NE(chainHash(CChain(choiceOf(kind, 101, 1))), first);
    }
    // The fence takes no seed.
    EXPECT_EQ(chainHash(CChain(choiceOf(CSceneKind::fence, 100, 1))),
              chainHash(CChain(choiceOf(CSceneKind::fence, 100, 2))));
}

// Clusters are dense: every square's centre lies in one of a few small cubes.
TEST(SceneChoiceTest, ClusteredSquaresGatherInAFewCubes)
{
    const struct {
        int count, clusters;
        float halfSide;  // of a cluster of count / clusters squares
    } cases[] = {{1, 1, 0.8f}, {4, 4, 0.8f}, {5, 5, 0.8f}, {500, 5, 0.5f + 0.3f * 4}, {1000, 5, 0.5f + 0.3f * 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(clusterCount(c.count), c.clusters);
        EXPECT_EQ(clusterHalfSide(c.count / c.clusters), c.halfSide);
        const CChain chain(choiceOf(CSceneKind::clusters, c.count, 3));
        const std::vector<CObject*> objects = chain.objects();
        for (int k = c.clusters; k < c.count; ++k) {
            // Two squares of one cluster lie within its side of each other.
            const CSquare& a = static_cast<const CSquare&>(*objects[std::size_t(k)]);
            const CSquare& b = static_cast<const CSquare&>(*objects[std::size_t(k % c.clusters)]);
            for (const int i : {3, 7, 11})
                EXPECT_LE(std::fabs(a.transform.m[i] - b.transform.m[i]), 2.0f * c.halfSide) << "square " << k;
        }
    }
}

TEST(SceneChoiceTest, NamesSpellTheKinds)
{
    for (const CSceneKind kind : {CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters}) {
        CSceneKind read = CSceneKind::fence;
        EXPECT_TRUE(sceneKindNamed(sceneKindName(kind), read));
        EXPECT_EQ(read, kind);
    }
    CSceneKind unchanged = CSceneKind::scatter;
    for (const char* name : {"", "Fence", "cluster", "fence "})
        EXPECT_FALSE(sceneKindNamed(name, unchanged)) << name;
    EXPECT_EQ(unchanged, CSceneKind::scatter);
}

}  // namespace
