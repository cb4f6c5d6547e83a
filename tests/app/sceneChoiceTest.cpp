/*
 * Checks the chains built for each scene kind: equal choices give equal objects bit for bit,
 * random squares keep to their region with tight boxes, clusters are compact, and names convert to
 * kinds and back. Each test holds its chain in a small owner that frees it at the end of scope,
 * and reads it as a list of pointers or as a single hash. The unchecked casts rely on each object
 * in these chains, the floor included, being a square.
 */
#include "app/sceneChoice.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/clusterScene.h"
#include "app/scene.h"
#include "geometry/object.h"
#include "geometry/square.h"

namespace {

// A scene's chain owned by one test.
struct CChain {
    CObject* head;
    explicit CChain(const CSceneChoice& choice) : head(buildSceneChain(choice)) {}
    // The chain is freed here and nowhere else; copying is deleted because two owners would free
    // the same objects twice.
    ~CChain() { freeFence(head); }
    CChain(const CChain&) = delete;
    CChain& operator=(const CChain&) = delete;

    // The pointers are borrowed from the chain and dangle once it is destroyed. The list keeps
    // chain order, with the floor last.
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
    // The start value and the multiplier below are the standard 64-bit FNV-1a ones. Changing
    // either, or the order in which fields are added, invalidates the hashes written down in the
    // test.
    std::uint64_t hash = 14695981039346656037u;
    const auto add = [&hash](const float* values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            std::uint32_t bits;
            // Hashing the bits rather than the value makes even 0.0f and -0.0f differ.
            std::memcpy(&bits, &values[i], sizeof bits);
            // Shifting takes the lowest byte first whatever the machine's byte order: 1.0f, bits
            // 0x3f800000, adds 00, 00, 80, 3f.
            for (int byte = 0; byte < 4; ++byte) {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211u;
            }
        }
    };
    for (const CObject* object : chain.objects()) {
        add(static_cast<const CSquare*>(object)->transform.m, 16);
        // Copied field by field, so that the hash follows this order and not the layout of the box
        // in memory.
        const float box[6] = {object->box.xmin, object->box.xmax, object->box.ymin,
                              object->box.ymax, object->box.zmin, object->box.zmax};
        add(box, 6);
        const float material[4] = {object->material.diffuse.r, object->material.diffuse.g, object->material.shininess,
                                   object->material.reflectivity};
        add(material, 4);
    }
    return hash;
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
TEST(SceneChoiceTest, EachSceneIsTheSameObjectListInEveryBuild)
{
    // The two fence rows share a hash although their seeds differ, since the seed plays no part
    // there. The other rows include both ends of the seed range, 0 and maxSceneSeed.
    const struct {
        CSceneKind kind;
        int count;
        std::uint32_t seed;
        std::uint64_t hash;
    } cases[] = {
        {CSceneKind::fence, 500, 1, 7299652878251546615u},
        {CSceneKind::fence, 500, 99, 7299652878251546615u},
        {CSceneKind::scatter, 500, 1, 1689351622334800633u},
        {CSceneKind::scatter, 500, 2, 14270445135622296267u},
        {CSceneKind::scatter, 3, 0, 12721891567700936855u},
        {CSceneKind::clusters, 500, 1, 2415676504187679712u},
        {CSceneKind::clusters, 4, maxSceneSeed, 15326175373994920520u},
        {CSceneKind::clusters, 20000, 7, 7036213716577903374u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << sceneKindName(c.kind) << " " << c.count << " seed " << c.seed);
        const CChain chain(choiceOf(c.kind, c.count, c.seed));
        // One more than the count, for the floor.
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
        // A fence of the same count, needed only for its floor, which the random scenes must
        // share.
        const CChain fence(choiceOf(CSceneKind::fence, count, 5));
        const std::vector<CObject*> objects = chain.objects();
        int facing[3] = {0, 0, 0};
        for (int k = 0; k < count; ++k) {
            const CSquare& square = static_cast<const CSquare&>(*objects[std::size_t(k)]);
            const CBoundingBox& box = square.box;
            // The square's own corners lie at -0.5 and 0.5 in its plane z = 0; the transform
            // carries them into the world. The 1e-5 allows for rounding in that product.
            for (const float cx : {-0.5f, 0.5f})
                for (const float cy : {-0.5f, 0.5f}) {
                    const CVec3df corner = transformPoint(square.transform, CVec3df(cx, cy, 0.0f));
                    EXPECT_TRUE(corner[0] >= box.xmin - 1e-5f && corner[0] <= box.xmax + 1e-5f && corner[1] >= box.ymin - 1e-5f &&
                                corner[1] <= box.ymax + 1e-5f && corner[2] >= box.zmin - 1e-5f &&
                                corner[2] <= box.zmax + 1e-5f)
                        << "square " << k;
                }
            // A square turned by quarter turns is flat along the one axis it faces. Its sides are
            // at least 0.25, so only that axis falls under the 1e-4 limit and each square raises
            // one counter.
            const float thickness[3] = {box.xmax - box.xmin, box.ymax - box.ymin, box.zmax - box.zmin};
            for (int axis = 0; axis < 3; ++axis)
                facing[axis] += thickness[axis] < 1e-4f;
            // Over the floor, under the fence's top, along its length.
            EXPECT_GE(box.ymin, -1.0f);
            EXPECT_LE(box.ymax, 11.0f);
            // For 300 squares the lower limit is -601.
            EXPECT_GE(box.zmin, -2.0f * count - 1.0f);
            EXPECT_LE(box.zmax, 1.0f);
            EXPECT_EQ(square.material.shininess, fenceMaterial.shininess);
        }
        // With 300 squares an even draw gives about 100 to each axis; more than 60 is asked, which
        // leaves room for chance but catches an axis that is hardly ever drawn.
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GT(facing[axis], count / 5) << "squares facing axis " << axis;
        const CSquare& floor = static_cast<const CSquare&>(*objects.back());
        // The list returned here is a temporary, but the reference is to the object itself, which
        // the fence chain owns until the end of this round.
        const CSquare& fenceFloor = static_cast<const CSquare&>(*fence.objects().back());
        EXPECT_EQ(std::memcmp(floor.transform.m, fenceFloor.transform.m, sizeof floor.transform.m), 0);
        EXPECT_EQ(floor.material.shininess, floorMaterial.shininess);
    }
}

TEST(SceneChoiceTest, SeedsAndCountsMakeDifferentScenes)
{
    for (const CSceneKind kind : {CSceneKind::scatter, CSceneKind::clusters}) {
        SCOPED_TRACE(sceneKindName(kind));
        // The temporary chain lives until the full expression ends, so it is hashed before it is
        // freed.
        const std::uint64_t first = chainHash(CChain(choiceOf(kind, 100, 1)));
        // Rebuilding from equal numbers must match first; otherwise the differences below would
        // prove nothing about seed or count.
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
    // A cluster of 500 / 5 = 100 squares has half side 0.5 + 0.3 * 4 = 1.7, and one of 200 has 0.5
    // + 0.3 * 5 = 2. The factors 4 and 5 are the whole parts of the cube roots of 100 and 200.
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
        // Squares are dealt to the clusters in turn, so with 5 clusters square 7 is compared with
        // square 2, the first of its cluster. Counts 1, 4 and 5 have one square per cluster and
        // skip this loop.
        for (int k = c.clusters; k < c.count; ++k) {
            // Two squares of one cluster lie within its side of each other.
            const CSquare& a = static_cast<const CSquare&>(*objects[std::size_t(k)]);
            const CSquare& b = static_cast<const CSquare&>(*objects[std::size_t(k % c.clusters)]);
            // Entries 3, 7 and 11 are the transform's translation, the square's centre. Two
            // centres within a half side of the cube's middle differ by at most twice that, 3.4
            // for 500 squares.
            for (const int i : {3, 7, 11})
                EXPECT_LE(std::fabs(a.transform.m[i] - b.transform.m[i]), 2.0f * c.halfSide) << "square " << k;
        }
    }
}

TEST(SceneChoiceTest, NamesSpellTheKinds)
{
    for (const CSceneKind kind : {CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters}) {
        // For the fence this start value is already the answer, so there only the returned true
        // shows that the name was found.
        CSceneKind read = CSceneKind::fence;
        EXPECT_TRUE(sceneKindNamed(sceneKindName(kind), read));
        EXPECT_EQ(read, kind);
    }
    // Starts as scatter, so a near miss that wrote fence or clusters would show. Names must match
    // whole and in case: a capital, a missing letter or a trailing space is refused.
    CSceneKind unchanged = CSceneKind::scatter;
    for (const char* name : {"", "Fence", "cluster", "fence "})
        EXPECT_FALSE(sceneKindNamed(name, unchanged)) << name;
    EXPECT_EQ(unchanged, CSceneKind::scatter);
}

}  // namespace
