// Packets of unrelated rays against the reference query, ray by ray: the hit
// object, its t bit for bit, and the leaf visits, tests and tests that found a
// hit each ray makes; and the packet's totals of them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "bsp/bspLeaf.h"
#include "support/stubObject.h"
#include "geometry/square.h"
#include "bsp/bspInternalNode.h"
#include "geometry/object.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"
#include "packet/packetStack.h"
#include "tests/packet/quietScene.h"
#include "tracer/rayTracer.h"

namespace {

struct CTestRay {
    float o[3], d[3];
};

struct CExpected {
    const CObject* object;  // null for no hit
    float t;
    long long leafsVisited, intersectionTests, hitTests;
};

CExpected referenceQuery(CRayTracer& tracer, const CTestRay& r)
{
    CRay ray(CVec3df(r.o[0], r.o[1], r.o[2]), CVec3df(r.d[0], r.d[1], r.d[2]));
    CHitList hits;
    const CTraversalCounts before = traversalCounts();
    tracer.intersect(ray, hits);
    const CTraversalCounts after = traversalCounts();
    return {hits.count > 0 ? hits.hits[0].object : nullptr, hits.count > 0 ? hits.hits[0].t : 0.0f,
            after.leafsVisited - before.leafsVisited, after.intersectionTests - before.intersectionTests,
            after.hitTests - before.hitTests};
}

// Rays that meet the tree's decisions at their edges.
class CRayMaker {
public:
    CRayMaker(const CPacketScene& packetScene, unsigned seed) : scene(packetScene), random(seed) {}

    CTestRay next()
    {
        CTestRay r{};
        const int kind = pick(0, 7);
        randomPoint(r.o);
        float target[3];
        randomPoint(target);
        switch (kind) {
        case 0: {  // origin on a split plane (or within its tolerance), any direction
            const CPacketNode& node = internalNode();
            r.o[axisOf(node)] = node.d + float(pick(0, 3) == 0 ? 0.0 : uniform(-2e-5, 2e-5));
            break;
        }
        case 1: {  // parallel to a split plane, or nearly: the 1e-6 limit of the clip
            const CPacketNode& node = internalNode();
            towards(r, target);
            const float tiny[] = {0.0f, -0.0f, 1e-7f, -9e-7f, 1e-6f, -1.1e-6f, 1e-5f};
            r.d[axisOf(node)] = tiny[pick(0, 6)];
            // On the plane, or either side of it within its tolerance.
            const float off[] = {0.0f, 5e-6f, -5e-6f};
            if (pick(0, 1) == 0)
                r.o[axisOf(node)] = node.d + off[pick(0, 2)];
            return r;
        }
        case 2: {  // at a panel's edge or corner, exactly or one float off
            const CObject* object = scene.objects[std::size_t(pick(0, int(scene.objects.size()) - 1))];
            const float edge[] = {-0.5f, 0.5f, std::nextafter(0.5f, 0.0f), std::nextafter(0.5f, 1.0f)};
            const float local[3] = {edge[pick(0, 3)], pick(0, 1) == 0 ? float(uniform(-0.5, 0.5)) : edge[pick(0, 3)],
                                    0.0f};
            transformPoint(static_cast<const CSquare*>(object)->transform, CVec3df(local[0], local[1], local[2]), target);
            break;
        }
        case 3: {  // through a corner of the scene box, or along one of its faces
            const int corner = pick(0, 7);
            target[0] = scene.box[corner & 1];
            target[1] = scene.box[2 + ((corner >> 1) & 1)];
            target[2] = scene.box[4 + ((corner >> 2) & 1)];
            if (pick(0, 1) == 0)
                r.o[pick(0, 2)] = target[pick(0, 2)];
            break;
        }
        case 7: {  // from a point of a panel, where its own test finds t = 0 or next to it
            const CObject* object = scene.objects[std::size_t(pick(0, int(scene.objects.size()) - 1))];
            transformPoint(static_cast<const CSquare*>(object)->transform, CVec3df(float(uniform(-0.5, 0.5)), float(uniform(-0.5, 0.5)), 0.0f),
                           r.o);
            break;
        }
        case 4: {  // from the eye's side, normalised as camera rays are
            towards(r, target);
            const double length = std::sqrt(double(r.d[0]) * r.d[0] + double(r.d[1]) * r.d[1] + double(r.d[2]) * r.d[2]);
            for (float& c : r.d)
                c = float(c / length);
            return r;
        }
        default:  // anywhere to anywhere
            break;
        }
        towards(r, target);
        return r;
    }

private:
    double uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // Inside the scene box or up to half its size beyond it.
    void randomPoint(float p[3])
    {
        for (int a = 0; a < 3; ++a) {
            const double low = scene.box[2 * a], high = scene.box[2 * a + 1];
            const double margin = 0.5 * (high - low) + 1.0;
            p[a] = float(uniform(low - margin, high + margin));
        }
    }

    static void towards(CTestRay& r, const float target[3])
    {
        for (int a = 0; a < 3; ++a)
            r.d[a] = target[a] - r.o[a];
    }

    const CPacketNode& internalNode()
    {
        const std::size_t count = scene.nodes.size();
        for (int attempt = 0; attempt < 64; ++attempt) {
            const CPacketNode& node = scene.nodes[std::size_t(pick(0, int(count) - 1))];
            if (node.objectCount < 0)
                return node;
        }
        return scene.nodes[0];
    }

    static int axisOf(const CPacketNode& node) { return ~node.objectCount & packetNodeAxis; }

    const CPacketScene& scene;
    std::mt19937 random;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Whether a packet's totals are the sums of its rays' reference counts, the
// rays through the box being those that visited a leaf.
bool totalsOfTheRays(const CPacketCounts& total, const CExpected* expected, int count)
{
    CPacketCounts sum{0, 0, 0, 0};
    for (int k = 0; k < count; ++k) {
        sum.raysThroughBox += expected[k].leafsVisited > 0;
        sum.leafsVisited += expected[k].leafsVisited;
        sum.intersectionTests += expected[k].intersectionTests;
        sum.hitTests += expected[k].hitTests;
    }
    return total.raysThroughBox == sum.raysThroughBox && total.leafsVisited == sum.leafsVisited &&
           total.intersectionTests == sum.intersectionTests && total.hitTests == sum.hitTests;
}

// Whether lane k of a nearest-hit packet from the eye found the reference hit
// (the same object, its t bit for bit) at the reference cost.
bool laneIsTheReference(const CPacketScene& scene, const CPacketHits& hits, int k, const CExpected& expected)
{
    const CObject* object = hits.object[k] >= 0 ? scene.objects[std::size_t(hits.object[k])] : nullptr;
    return object == expected.object && (!object || sameBits(hits.t[k], expected.t)) &&
           hits.leafsVisited[k] == expected.leafsVisited && hits.intersectionTests[k] == expected.intersectionTests &&
           hits.hitTests[k] == expected.hitTests;
}

// Full packets, and every third one a lane short.
int packetCount(int width, std::size_t step) { return width > 1 && step % 3 == 2 ? width - 1 : width; }

struct CTreeCase {
    int fence, leaf, depth;
    CSceneCase scene;
};

std::ostream& operator<<(std::ostream& out, const CTreeCase& c)
{
    return out << c.scene << " " << c.fence << " leaf " << c.leaf << " depth " << c.depth;
}

class PacketTraversalTest : public testing::TestWithParam<CTreeCase> {};

// Packets of the maker's rays through the scene compiled from tracer, nearest
// and any hit, against the reference query ray by ray.
void expectReferenceQueries(CRayTracer& tracer, unsigned seed)
{
    const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(tracer, CVec3df(4.0f, 8.0f, 12.0f));
    ASSERT_TRUE(scene);

    CRayMaker maker(*scene, seed);
    std::vector<CTestRay> rays(6000);
    std::vector<CExpected> expected;
    int hitsSeen = 0;
    for (CTestRay& r : rays) {
        r = maker.next();
        expected.push_back(referenceQuery(tracer, r));
        hitsSeen += expected.back().object != nullptr;
    }
    EXPECT_GT(hitsSeen, int(rays.size()) / 20) << "the rays should meet the fence now and then";

    const CPacketSceneView view = scene->view();
    void* const stack = threadPacketStack(view);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        for (const bool anyHit : {false, true}) {
            int wrong = 0;
            std::size_t step = 0;
            for (std::size_t first = 0; first < rays.size(); first += std::size_t(packetCount(kernel->width, step++))) {
                CRayPacket packet;
                packet.fromEye = false;
                packet.anyHit = anyHit;
                packet.count = int(std::min<std::size_t>(std::size_t(packetCount(kernel->width, step - 1)),
                                                         rays.size() - first));
                for (int k = 0; k < packet.count; ++k) {
                    const CTestRay& r = rays[first + std::size_t(k)];
                    packet.ox[k] = r.o[0], packet.oy[k] = r.o[1], packet.oz[k] = r.o[2];
                    packet.dx[k] = r.d[0], packet.dy[k] = r.d[1], packet.dz[k] = r.d[2];
                }
                CPacketHits hits;
                kernel->trace(view, packet, hits, stack, nullptr);
                for (int k = 0; k < packet.count; ++k) {
                    const CExpected& e = expected[first + std::size_t(k)];
                    const bool hit = hits.object[k] >= 0;
                    bool same = hit == (e.object != nullptr) && hits.leafsVisited[k] == e.leafsVisited &&
                                hits.intersectionTests[k] == e.intersectionTests && hits.hitTests[k] == e.hitTests;
                    if (same && hit && !anyHit)
                        same = scene->objects[std::size_t(hits.object[k])] == e.object && sameBits(hits.t[k], e.t);
                    if (!same && ++wrong <= 3) {
                        const CTestRay& r = rays[first + std::size_t(k)];
                        ADD_FAILURE() << (anyHit ? "any-hit" : "nearest") << " ray " << first + std::size_t(k)
                                      << " from (" << r.o[0] << ", " << r.o[1] << ", " << r.o[2] << ") along ("
                                      << r.d[0] << ", " << r.d[1] << ", " << r.d[2] << "): leafs "
                                      << hits.leafsVisited[k] << "/" << e.leafsVisited << ", tests "
                                      << hits.intersectionTests[k] << "/" << e.intersectionTests << ", hits "
                                      << hits.hitTests[k] << "/" << e.hitTests << ", t " << hits.t[k]
                                      << "/" << e.t;
                    }
                }
                if (!totalsOfTheRays(hits.total, &expected[first], packet.count) && ++wrong <= 3)
                    ADD_FAILURE() << (anyHit ? "any-hit" : "nearest") << " packet from ray " << first
                                  << ": totals " << hits.total.raysThroughBox << " " << hits.total.leafsVisited << " "
                                  << hits.total.intersectionTests << " " << hits.total.hitTests;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

TEST_P(PacketTraversalTest, UnrelatedRaysGetTheReferenceHitsAndCounts)
{
    const CTreeCase& c = GetParam();
    const std::unique_ptr<CTracedScene> fence = quietScene(c.scene, c.fence, c.leaf, c.depth);
    expectReferenceQueries(*fence->tracer, 1234u + unsigned(c.fence) * 7u + unsigned(c.depth));
}

// A tree whose leaves list each square on its own side of a plane: the root's
// plane is x = 1, the back leaf lists a square facing x a hair past it (where
// rounding puts a face that lies on the plane), the front leaf a square at
// x = 3 behind it and one at x = 1 just past the first, half its height. Rays
// along x through the near square hit it beyond the back leaf's interval;
// only the walk that keeps such a hit finds it, in the reference and in every
// kernel alike; the maker's rays check everything else about the walk.
TEST(PacketOwnSideTest, HitsJustPastAPlaneAreFoundInTheLeafThatListsThem)
{
    CMaterial material;
    auto facingX = [&](float x, float y, float z, float height) {
        return new CSquare(product(product(translation(CVec3df(x, y, z)), rotation(1, 90.0f)),
                                   scaling(1.0f, height, 1.0f)),
                           material);
    };
    CObject* nearSquare = facingX(1.0f + 2.4e-7f, 0.5f, 0.5f, 1.0f);
    CObject* farSquare = facingX(3.0f, 0.5f, 0.5f, 1.0f);
    CObject* lowSquare = facingX(1.0f + 4.8e-7f, 0.25f, 0.5f, 0.5f);
    const std::unique_ptr<CObject> ownNear(nearSquare), ownFar(farSquare), ownLow(lowSquare);
    nearSquare->next = farSquare;
    farSquare->next = lowSquare;

    const CBoundingBox box = makeBox(-1.0f, 4.0f, -1.0f, 2.0f, -1.0f, 2.0f);
    CPlane plane;
    plane.nx = 1.0f, plane.ny = 0.0f, plane.nz = 0.0f, plane.d = 1.0f;
    CBoundingBox backBox = box, frontBox = box;
    backBox.xmax = 1.0f;
    frontBox.xmin = 1.0f;
    auto* root = new CBSPInternalNode(plane, new CBSPLeaf(new CObjectList{nearSquare}, backBox),
                                      new CBSPLeaf(new CObjectList{farSquare, lowSquare}, frontBox), box);
    root->ownSide = true;
    CRayTracer tracer(nearSquare, 0, nullptr, std::unique_ptr<CBSPNode>(root), CTreeTotals{2, 3});

    // Through the near square above the low one: the near square, found in
    // the back leaf past its interval; lower down the low square lies behind
    // it and the near one still wins.
    for (const float y : {0.75f, 0.2f}) {
        SCOPED_TRACE(testing::Message() << "y " << y);
        const CExpected e = referenceQuery(tracer, CTestRay{{-0.5f, y, 0.5f}, {1.0f, 0.0f, 0.0f}});
        EXPECT_EQ(e.object, nearSquare);
        EXPECT_EQ(e.leafsVisited, 2);
    }
    expectReferenceQueries(tracer, 4321u);

    const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(tracer, CVec3df(-0.5f, 0.75f, 0.5f));
    ASSERT_TRUE(scene);
    ASSERT_TRUE(scene->ownSide);
    void* const stack = threadPacketStack(scene->view());
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        for (const bool anyHit : {false, true}) {
            CRayPacket packet;
            packet.count = kernel->width;
            packet.fromEye = true;
            packet.anyHit = anyHit;
            CExpected expected[maxPacketWidth];
            for (int k = 0; k < packet.count; ++k) {
                const CTestRay r{{-0.5f, 0.75f, 0.5f}, {1.0f, -0.07f * float(k), 0.01f * float(k)}};
                packet.ox[k] = r.o[0], packet.oy[k] = r.o[1], packet.oz[k] = r.o[2];
                packet.dx[k] = r.d[0], packet.dy[k] = r.d[1], packet.dz[k] = r.d[2];
                expected[k] = referenceQuery(tracer, r);
                EXPECT_EQ(expected[k].object, nearSquare) << "lane " << k;
            }
            CPacketHits hits;
            kernel->trace(scene->view(), packet, hits, stack, nullptr);
            for (int k = 0; k < packet.count; ++k) {
                if (anyHit)
                    EXPECT_GE(hits.object[k], 0) << "lane " << k;
                else
                    EXPECT_TRUE(laneIsTheReference(*scene, hits, k, expected[k])) << "lane " << k;
                EXPECT_EQ(hits.leafsVisited[k], expected[k].leafsVisited) << "lane " << k;
            }
        }
    }
}

// A scene whose squares' numbers for the eye are not all finite (an infinite
// entry in an inverse transform, an eye carried past the floats' range, or
// to NaN, which every ray then hits at t = NaN) is marked so, and its rays
// from the eye, walked as rays from points of their own, still get the
// reference hits and counts; a scene of finite squares is marked finite.
// count rays from the eye in random directions, down and away from it, and
// the reference's answer for each.
CRayPacket randomEyePacket(CRayTracer& tracer, const CVec3df& eye, std::mt19937& random, int count,
                           CExpected* expected)
{
    std::uniform_real_distribution<float> spread(-1.0f, 1.0f);
    CRayPacket packet;
    packet.count = count;
    packet.fromEye = true;
    packet.anyHit = false;
    for (int k = 0; k < count; ++k) {
        const CTestRay r{{eye[0], eye[1], eye[2]}, {spread(random), spread(random) - 0.5f, -std::fabs(spread(random))}};
        packet.ox[k] = r.o[0], packet.oy[k] = r.o[1], packet.oz[k] = r.o[2];
        packet.dx[k] = r.d[0], packet.dy[k] = r.d[1], packet.dz[k] = r.d[2];
        expected[k] = referenceQuery(tracer, r);
    }
    return packet;
}

TEST(PacketSquareTest, RaysFromTheEyeOfNonFiniteSquaresGetTheReferenceHits)
{
    const struct {
        const char* name;
        int entries[2];  // of the inverse transforms of every third square
        float values[2];
        bool finite;
    } cases[] = {
        {"finite squares", {0, 0}, {0.0f, 0.0f}, true},
        {"an infinite entry", {1, 1}, {__builtin_inff(), __builtin_inff()}, false},
        {"an eye carried past the floats", {0, 3}, {3e38f, 3e38f}, false},
        {"an eye carried to NaN", {8, 9}, {3e38f, -3e38f}, false},
    };
    const CVec3df eye(3.0f, 6.5f, 2.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<CTracedScene> fence = quietScene({}, 60, 3, 12);
        int k = 0;
        if (!c.finite)
            for (CObject* object = fence->head; object != nullptr; object = object->next, ++k)
                if (k % 3 == 0)
                    for (int e = 0; e < 2; ++e)
                        static_cast<CSquare*>(object)->inverseTransform.m[c.entries[e]] = c.values[e];
        const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(*fence->tracer, eye);
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->view().eyeTestsFinite, c.finite);
        const CPacketSceneView view = scene->view();
        void* const stack = threadPacketStack(view);
        std::vector<std::int32_t> room(std::size_t(view.depth) + 1);
        std::mt19937 random(5);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            CWalkPath path{room.data(), view.depth, 0, {}, {}};
            int wrong = 0;
            for (int p = 0; p < 300; ++p) {
                CExpected expected[maxPacketWidth];
                const CRayPacket packet = randomEyePacket(*fence->tracer, eye, random, kernel->width, expected);
                CPacketHits hits;
                kernel->trace(view, packet, hits, stack, &path);
                for (int i = 0; i < packet.count; ++i)
                    if (!laneIsTheReference(*scene, hits, i, expected[i]) && ++wrong <= 3)
                        ADD_FAILURE() << "packet " << p << " lane " << i;
                if (!totalsOfTheRays(hits.total, expected, packet.count) && ++wrong <= 3)
                    ADD_FAILURE() << "totals of packet " << p;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// Squares whose inverse transform has another bottom row than (0, 0, 0, 1)
// divide a ray's origin by its w, as their own test does.
TEST(PacketSquareTest, ProjectiveInverseTransformsGetTheReferenceHits)
{
    const std::unique_ptr<CTracedScene> fence = quietScene({}, 60, 3, 12);
    int k = 0;
    for (CObject* object = fence->head; object != nullptr; object = object->next, ++k)
        if (k % 2 == 0) {
            CMatrix4& inverse = static_cast<CSquare*>(object)->inverseTransform;
            inverse.m[12] = 0.01f * float(k % 5);
            inverse.m[14] = -0.003f;
            inverse.m[15] = 1.5f;
        }
    expectReferenceQueries(*fence->tracer, 77u);
}

// Rays from the eye the scene was compiled for take the eye's precomputed
// object-space position and distances to the split planes: from an eye off
// the planes, and from one on the root's plane or within its tolerance, where
// each ray's side is its direction's.
TEST_P(PacketTraversalTest, RaysFromTheEyeGetTheReferenceHits)
{
    const CTreeCase& c = GetParam();
    const std::unique_ptr<CTracedScene> fence = quietScene(c.scene, c.fence, c.leaf, c.depth);
    const CVec3df offPlanes(3.0f, 6.5f, 2.0f);
    const std::unique_ptr<CPacketScene> first = CPacketScene::compile(*fence->tracer, offPlanes);
    ASSERT_TRUE(first);
    const CPacketNode& root = first->nodes[0];
    const int axis = ~root.objectCount & packetNodeAxis;
    std::vector<CVec3df> eyes{offPlanes};
    if (root.objectCount < 0)
        for (const float off : {0.0f, 5e-6f, -9e-6f}) {
            CVec3df eye = offPlanes;
            eye[axis] = root.d + off;
            eyes.push_back(eye);
        }
    for (const CVec3df& eye : eyes) {
        SCOPED_TRACE(testing::Message() << "eye " << eye[0] << " " << eye[1] << " " << eye[2]);
        const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(*fence->tracer, eye);
        ASSERT_TRUE(scene);
        void* const stack = threadPacketStack(scene->view());
        std::mt19937 random(99);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            int wrong = 0;
            for (int p = 0; p < 400; ++p) {
                CExpected expected[maxPacketWidth];
                const CRayPacket packet = randomEyePacket(*fence->tracer, eye, random, kernel->width, expected);
                CPacketHits hits;
                kernel->trace(scene->view(), packet, hits, stack, nullptr);
                for (int k = 0; k < packet.count; ++k)
                    if (!laneIsTheReference(*scene, hits, k, expected[k]) && ++wrong <= 3)
                        ADD_FAILURE() << "packet " << p << " lane " << k;
                if (!totalsOfTheRays(hits.total, expected, packet.count) && ++wrong <= 3)
                    ADD_FAILURE() << "totals of packet " << p;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
}

// The points of tile `tile` of a grid of columns x columns points at
// coordinate `at` on axis `fixed`, over the box's other two axes and a little
// beyond: tiles of width / 2 by two points (one point for a one-lane kernel),
// row after row, as the packet rows go.
int gridTile(const CPacketScene& scene, int width, int columns, int tile, int fixed, float at, float points[][3])
{
    const int tileWidth = width > 1 ? width / 2 : 1;
    const int tileHeight = width > 1 ? 2 : 1;
    const int perRow = columns / tileWidth;
    const int left = tileWidth * (tile % perRow), top = tileHeight * (tile / perRow);
    int count = 0;
    for (int r = 0; r < tileHeight; ++r)
        for (int c = 0; c < tileWidth; ++c) {
            const float across[2] = {float(left + c) / float(columns), float(top + r) / float(columns)};
            float* point = points[count++];
            for (int a = 0, k = 0; a < 3; ++a) {
                const float low = scene.box[2 * a], high = scene.box[2 * a + 1];
                point[a] = a == fixed ? at : low + (high - low) * (1.2f * across[k++] - 0.1f);
            }
        }
    return count;
}

// The lanes of tile `tile` of shadow rays from points just inside the box's
// upper face on axis `out` (some beyond its sides), towards `light`, or along
// it where `along`.
int shadowTile(const CPacketScene& scene, int width, int tile, int out, const CVec3df& light, bool along,
               CTestRay* lanes)
{
    float origins[maxPacketWidth][3];
    const float* box = scene.box;
    const int count =
        gridTile(scene, width, 48, tile, out, box[2 * out + 1] - 0.02f * (box[2 * out + 1] - box[2 * out]), origins);
    for (int k = 0; k < count; ++k)
        for (int a = 0; a < 3; ++a) {
            lanes[k].o[a] = origins[k][a];
            lanes[k].d[a] = along ? light[a] : light[a] - origins[k][a];
        }
    return count;
}

// A packet of the lanes' rays, and each lane's reference query.
CRayPacket packetOf(CRayTracer& tracer, const CTestRay* lanes, int count, bool fromEye, CExpected* expected)
{
    CRayPacket packet;
    packet.count = count;
    packet.fromEye = fromEye;
    packet.anyHit = !fromEye;
    for (int k = 0; k < count; ++k) {
        const CTestRay& r = lanes[k];
        packet.ox[k] = r.o[0], packet.oy[k] = r.o[1], packet.oz[k] = r.o[2];
        packet.dx[k] = r.d[0], packet.dy[k] = r.d[1], packet.dz[k] = r.d[2];
        expected[k] = referenceQuery(tracer, r);
    }
    return packet;
}

// Camera rays in coherent tiles, traced with the path that each packet leaves
// for the next, as the packet rows trace them: from eyes in front of the box
// and beside it (where some planes lie between the eye and the box, crossed
// before the rays enter it), inside it, on the root's plane and on the plane
// of a face of the box (inside the slabs of the box's other axes, or not,
// the walk clips the rays to it apart). Each lane
// gets its reference hit and counts.
TEST_P(PacketTraversalTest, CameraTilesAlongAnEyePathGetTheReferenceHits)
{
    const CTreeCase& c = GetParam();
    const std::unique_ptr<CTracedScene> fence = quietScene(c.scene, c.fence, c.leaf, c.depth);
    const std::unique_ptr<CPacketScene> probe = CPacketScene::compile(*fence->tracer, CVec3df(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(probe);
    const float* box = probe->box;
    const float size[3] = {box[1] - box[0], box[3] - box[2], box[5] - box[4]};
    const CVec3df centre(0.5f * (box[0] + box[1]), 0.5f * (box[2] + box[3]), 0.5f * (box[4] + box[5]));
    const CVec3df inFront(centre[0], centre[1], box[5] + size[2] + 1.0f);
    const CPacketNode& root = probe->nodes[0];
    CVec3df onRoot = inFront;
    if (root.objectCount < 0)
        onRoot[~root.objectCount & packetNodeAxis] = root.d;
    const struct {
        const char* name;
        CVec3df eye;
    } eyes[] = {
        {"in front", inFront},
        {"beside", CVec3df(box[0] - 0.7f * size[0] - 1.0f, centre[1] + 0.3f * size[1], box[5] + 0.5f * size[2] + 1.0f)},
        {"inside", CVec3df(centre[0] + 0.01f * size[0], centre[1], centre[2] + 0.1f * size[2])},
        {"on the root's plane", onRoot},
        // In the slab of y, and on the plane of the box's lower x face.
        {"on a face's plane", CVec3df(box[0], centre[1] + 0.2f * size[1], box[5] + 0.3f * size[2] + 1.0f)},
    };
    int pathsFollowed = 0, farPassed = 0;
    for (const auto& e : eyes) {
        SCOPED_TRACE(e.name);
        const std::unique_ptr<CPacketScene> scene = CPacketScene::compile(*fence->tracer, e.eye);
        ASSERT_TRUE(scene);
        const CPacketSceneView view = scene->view();
        void* const stack = threadPacketStack(view);
        std::vector<std::int32_t> room(std::size_t(view.depth) + 1);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            CWalkPath path{room.data(), view.depth, 0, {}, {}};
            const int columns = 48;
            const int tiles = kernel->width > 1 ? (columns / (kernel->width / 2)) * (columns / 2) : columns * columns;
            int wrong = 0;
            for (int tile = 0; tile < tiles; ++tile) {
                // Every seventh tile has a lane whose component on one axis is +0 or -0.
                float targets[maxPacketWidth][3];
                CTestRay lanes[maxPacketWidth];
                const int count = gridTile(*scene, kernel->width, columns, tile, 2, centre[2], targets);
                for (int k = 0; k < count; ++k)
                    for (int a = 0; a < 3; ++a) {
                        lanes[k].o[a] = e.eye[a];
                        lanes[k].d[a] = targets[k][a] - e.eye[a];
                    }
                if (tile % 7 == 3)
                    lanes[tile % count].d[tile % 3] = tile % 2 == 0 ? 0.0f : -0.0f;
                CExpected expected[maxPacketWidth];
                const CRayPacket packet = packetOf(*fence->tracer, lanes, count, true, expected);
                CPacketHits hits;
                kernel->trace(view, packet, hits, stack, &path);
                pathsFollowed += path.length > 0;
                if (path.length > 0)
                    for (const double(&side)[3] : path.mostFar)
                        for (const double e : side)
                            farPassed += e > 0.0;
                for (int k = 0; k < packet.count; ++k)
                    if (!laneIsTheReference(*scene, hits, k, expected[k]) && ++wrong <= 3)
                        ADD_FAILURE() << "tile " << tile << " lane " << k << " along (" << lanes[k].d[0] << ", "
                                      << lanes[k].d[1] << ", " << lanes[k].d[2] << ") after a path of "
                                      << path.length;
                if (!totalsOfTheRays(hits.total, expected, packet.count) && ++wrong <= 3)
                    ADD_FAILURE() << "totals of tile " << tile;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    // The tiles began below the root, and some passed planes on their far side.
    if (probe->view().depth > 0) {
        EXPECT_GT(pathsFollowed, 0);
        EXPECT_GT(farPassed, 0);
    }
}

// A table row's scene, compiled for rays that do not start at the eye, with
// its box and the box's largest extent.
struct CShadowScene {
    explicit CShadowScene(const CTreeCase& c)
        : fence(quietScene(c.scene, c.fence, c.leaf, c.depth)),
          scene(CPacketScene::compile(*fence->tracer, CVec3df(0.0f, 0.0f, 0.0f)))
    {
        if (!scene)
            return;
        view = scene->view();
        box = scene->box;
        size = std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4]});
    }
    std::unique_ptr<CTracedScene> fence;
    std::unique_ptr<CPacketScene> scene;
    CPacketSceneView view{};
    const float* box = nullptr;
    float size = 0.0f;
};

// Shadow rays in coherent tiles from points of a plane just below the box's
// top face (some beyond its sides), traced with the path that each packet
// leaves for the next: towards lights far above and low beside the box, and
// along the axis out of that face (whose other components are zeros), under
// the faces on z and on y. Every fifth tile has a lane starting on the root's
// plane or within its tolerance, every seventh one a lane with a component of
// -0. Each lane gets its reference answer and counts.
TEST_P(PacketTraversalTest, ShadowTilesAlongAPathGetTheReferenceHits)
{
    const CShadowScene shadows(GetParam());
    ASSERT_TRUE(shadows.scene);
    const CPacketSceneView& view = shadows.view;
    const float* const box = shadows.box;
    const float size = shadows.size;
    const CPacketNode& root = view.nodes[0];
    const struct {
        const char* name;
        int out;  // the axis of the face the origins lie under
        CVec3df light;
        bool along;  // a direction rather than a place
    } lights[] = {
        {"far above z", 2, CVec3df(box[1] + size, box[3] + 2.0f * size, box[5] + 20.0f * size), false},
        {"low beside", 2, CVec3df(box[0] - 3.0f * size, box[2] + 0.3f * size, box[4] + 0.6f * size), false},
        {"along z", 2, CVec3df(0.0f, 0.0f, 1.0f), true},
        {"far above y", 1, CVec3df(box[0] + 0.3f * size, box[3] + 20.0f * size, box[5] - 0.2f * size), false},
        {"along y", 1, CVec3df(0.0f, 1.0f, 0.0f), true},
        {"beyond x", 0, CVec3df(box[1] + 10.0f * size, box[3] + size, box[5]), false},
    };
    void* const stack = threadPacketStack(view);
    std::vector<std::int32_t> room(std::size_t(view.depth) + 1);
    int pathsFollowed = 0;
    for (const auto& l : lights) {
        SCOPED_TRACE(l.name);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            CWalkPath path{room.data(), view.depth, 0, {}, {}};
            const int tiles = kernel->width > 1 ? (48 / (kernel->width / 2)) * 24 : 48 * 48;
            int wrong = 0;
            for (int tile = 0; tile < tiles; ++tile) {
                CTestRay lanes[maxPacketWidth];
                const int count = shadowTile(*shadows.scene, kernel->width, tile, l.out, l.light, l.along, lanes);
                if (tile % 5 == 2 && root.objectCount < 0) {
                    const float off[] = {0.0f, 5e-6f, -9e-6f};
                    lanes[tile % count].o[~root.objectCount & packetNodeAxis] = root.d + off[tile % 3];
                }
                if (tile % 7 == 3)
                    lanes[tile % count].d[tile % 3] = -0.0f;
                CExpected expected[maxPacketWidth];
                const CRayPacket packet = packetOf(*shadows.fence->tracer, lanes, count, false, expected);
                CPacketHits hits;
                kernel->trace(view, packet, hits, stack, &path);
                pathsFollowed += path.length > 0;
                for (int k = 0; k < packet.count; ++k) {
                    const CExpected& e = expected[k];
                    if (((hits.object[k] >= 0) != (e.object != nullptr) || hits.leafsVisited[k] != e.leafsVisited ||
                         hits.intersectionTests[k] != e.intersectionTests || hits.hitTests[k] != e.hitTests) &&
                        ++wrong <= 3)
                        ADD_FAILURE() << "tile " << tile << " lane " << k << " from (" << lanes[k].o[0] << ", "
                                      << lanes[k].o[1] << ", " << lanes[k].o[2] << ") after a path of "
                                      << path.length;
                }
                if (!totalsOfTheRays(hits.total, expected, packet.count) && ++wrong <= 3)
                    ADD_FAILURE() << "totals of tile " << tile;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    if (view.depth > 0) {
        EXPECT_GT(pathsFollowed, 0);
    }
}

// A shadow packet whose lanes all pass the last packet's path but one, whose
// origin lies across one plane of it, begins its walk above that plane: the
// path's extremes see each plane. From packets along the grid that leave a
// path of two nodes or more, every plane in turn.
TEST_P(PacketTraversalTest, AShadowLaneAcrossAPlaneOfThePathWalksItAsTheReference)
{
    const CShadowScene shadows(GetParam());
    ASSERT_TRUE(shadows.scene);
    const CPacketSceneView& view = shadows.view;
    void* const stack = threadPacketStack(view);
    std::vector<std::int32_t> room(std::size_t(view.depth) + 1), kept(room.size());
    const float size = shadows.size;
    int planesCrossed = 0;
    // Out of the upper face on each axis: the planes of x lie at coordinates
    // of both signs, those of y at positive ones, those of z at negative ones.
    for (const int out : {0, 1, 2}) {
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(testing::Message() << kernel->name << ", out on axis " << out);
            CWalkPath path{room.data(), view.depth, 0, {}, {}};
            int wrong = 0, packetsTried = 0;
            for (int tile = 0; tile < 400 && packetsTried < 12; ++tile) {
                CTestRay lanes[maxPacketWidth];
                CVec3df direction(0.1f, 0.2f, 0.3f);
                direction[out] = 1.0f;
                const int count = shadowTile(*shadows.scene, kernel->width, tile, out, direction, true, lanes);
                CExpected expected[maxPacketWidth];
                CPacketHits hits;
                const CRayPacket first = packetOf(*shadows.fence->tracer, lanes, count, false, expected);
                kernel->trace(view, first, hits, stack, &path);
                if (path.length < 2)
                    continue;
                ++packetsTried;
                const CWalkPath left = path;
                std::copy(room.begin(), room.end(), kept.begin());
                const CPacketNode* node = view.nodes;
                for (int level = 0; level < left.length; ++level) {
                    const int axis = ~node->objectCount & packetNodeAxis;
                    const bool below = kept[std::size_t(level)] == node->front;  // the plane lies below the origins
                    CTestRay crossing[maxPacketWidth];
                    std::copy(lanes, lanes + count, crossing);
                    crossing[0].o[axis] = node->d + (below ? -1e-3f : 1e-3f) * size;
                    std::copy(kept.begin(), kept.end(), room.begin());
                    path = left;
                    const CRayPacket packet = packetOf(*shadows.fence->tracer, crossing, count, false, expected);
                    kernel->trace(view, packet, hits, stack, &path);
                    for (int k = 0; k < count; ++k)
                        if (((hits.object[k] >= 0) != (expected[k].object != nullptr) ||
                             hits.leafsVisited[k] != expected[k].leafsVisited ||
                             hits.intersectionTests[k] != expected[k].intersectionTests) &&
                            ++wrong <= 3)
                            ADD_FAILURE() << "tile " << tile << " lane " << k
                                          << " with lane 0 across the plane at depth " << level;
                    ++planesCrossed;
                    node = view.nodes + kept[std::size_t(level)];
                }
                std::copy(kept.begin(), kept.end(), room.begin());
                path = left;
            }
            EXPECT_EQ(wrong, 0);
        }
    }
    if (view.depth > 1) {
        EXPECT_GT(planesCrossed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Trees, PacketTraversalTest,
                         testing::Values(CTreeCase{30, 2, 12, {}}, CTreeCase{500, 5, 20, {}}, CTreeCase{12, -1, 10, {}},
                                         CTreeCase{200, 5, 0, {}}, CTreeCase{3, 0, 14, {}},
                                         CTreeCase{500, 5, 20, {CSceneKind::fence, sahRule()}},
                                         CTreeCase{300, 2, 20, {CSceneKind::scatter, {}}},
                                         CTreeCase{300, 2, 20, {CSceneKind::scatter, sahRule(1, 5, 0.5)}},
                                         CTreeCase{300, 1, 30, {CSceneKind::clusters, {}}},
                                         CTreeCase{300, -1, 30, {CSceneKind::clusters, sahRule()}}));

}  // namespace
