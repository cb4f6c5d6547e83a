// Where a packet's walk begins, on trees made here: every leaf empty, so that
// each ray visits every leaf its segment passes and a walk begun at the wrong
// node shows in the counts. Packets traced along a walk path, packet after
// packet, against the same packets walked from the root, in boxes at positive,
// negative and mixed coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "packet/packetKernel.h"
#include "packet/packetStack.h"

namespace {

// A tree over box cut at jittered middles, axis after axis, to depth levels;
// back children follow their parents, as the flat tree has them. The nodes
// know where the eye is.
class CMadeTree {
public:
    CMadeTree(const float box[6], int levels, const float eye[3], unsigned seed) : random(seed)
    {
        for (int k = 0; k < 6; ++k)
            view.box[k] = box[k];
        float cell[6];
        std::copy(box, box + 6, cell);
        add(cell, 0, levels, eye);
        view.nodes = nodes.data();
        view.leafObjects = &noObject;
        view.squares = nullptr;
        view.bottomRows = nullptr;
        view.depth = levels;
        view.eyeTestsFinite = true;  // there are no squares
    }
    CMadeTree(const CMadeTree&) = delete;
    CMadeTree& operator=(const CMadeTree&) = delete;

    std::vector<CPacketNode> nodes;
    CPacketSceneView view{};

private:
    void add(float cell[6], int level, int levels, const float eye[3])
    {
        const std::size_t at = nodes.size();
        nodes.push_back(CPacketNode{});
        if (level == levels) {
            nodes[at].firstObject = 0;
            nodes[at].objectCount = 0;
            return;
        }
        const int axis = level % 3;
        const float low = cell[2 * axis], high = cell[2 * axis + 1];
        const float d = low + (high - low) * std::uniform_real_distribution<float>(0.35f, 0.65f)(random);
        std::int32_t code = axis;
        const float eyeSide = d - eye[axis];
        if (std::fabs(eyeSide) < 1e-5f)
            code |= packetEyeOnPlane;
        if (eyeSide < 0.0f)
            code |= packetEyeInFront;
        nodes[at].d = d;
        nodes[at].eyeSide = eyeSide;
        nodes[at].objectCount = ~code;
        // The back child below the plane, the front one above it.
        cell[2 * axis + 1] = d;
        add(cell, level + 1, levels, eye);
        cell[2 * axis + 1] = high;
        nodes[at].front = std::int32_t(nodes.size());
        cell[2 * axis] = d;
        add(cell, level + 1, levels, eye);
        cell[2 * axis] = low;
    }

    std::mt19937 random;
    std::int32_t noObject = 0;
};

struct CBoxCase {
    const char* name;
    float box[6];
};

const CBoxCase boxes[] = {
    {"positive", {100.0f, 164.0f, 10.0f, 42.0f, 200.0f, 216.0f}},
    {"negative", {-164.0f, -100.0f, -42.0f, -10.0f, -216.0f, -200.0f}},
    {"mixed", {-32.0f, 32.0f, -8.0f, 24.0f, -16.0f, 16.0f}},
};

// Whether two traces of a packet gave the same counts, lane by lane and in all.
bool sameCounts(const CPacketHits& a, const CPacketHits& b, int count)
{
    for (int k = 0; k < count; ++k)
        if (a.leafsVisited[k] != b.leafsVisited[k] || a.intersectionTests[k] != b.intersectionTests[k] ||
            a.object[k] != b.object[k])
            return false;
    return a.total.raysThroughBox == b.total.raysThroughBox && a.total.leafsVisited == b.total.leafsVisited;
}

// Traces packets made by next(packet index) along one path and from the root,
// for every kernel; gives how many began below the root.
template <class MakePacket>
int expectTheWalkFromTheRoot(const CMadeTree& tree, int packets, MakePacket next)
{
    void* const stack = threadPacketStack(tree.view);
    std::vector<std::int32_t> room(std::size_t(tree.view.depth) + 1);
    int below = 0;
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        CWalkPath path{room.data(), tree.view.depth, 0, {}, {}};
        int wrong = 0;
        for (int p = 0; p < packets; ++p) {
            CRayPacket packet = next(p, kernel->width);
            CPacketHits fromRoot, alongPath;
            kernel->trace(tree.view, packet, fromRoot, stack, nullptr);
            kernel->trace(tree.view, packet, alongPath, stack, &path);
            below += path.length > 0;
            if (!sameCounts(fromRoot, alongPath, packet.count) && ++wrong <= 3)
                ADD_FAILURE() << "packet " << p << " (lane 0 from " << packet.ox[0] << ", " << packet.oy[0] << ", "
                              << packet.oz[0] << " along " << packet.dx[0] << ", " << packet.dy[0] << ", "
                              << packet.dz[0] << "), path of " << path.length;
        }
        EXPECT_EQ(wrong, 0);
    }
    return below;
}

// Shadow rays from neighbouring points of a plane across the box towards a
// far point, a few packets at a time from one region, then a jump; now and
// then one lane starts elsewhere, on a plane of the tree or within its
// tolerance, or has a zero component.
TEST(PacketWalkStartTest, ShadowPacketsAlongAPathWalkAsFromTheRoot)
{
    for (const CBoxCase& c : boxes) {
        SCOPED_TRACE(c.name);
        const float* b = c.box;
        const float eye[3] = {b[0] - 50.0f, b[2] - 50.0f, b[4] - 50.0f};
        const CMadeTree tree(b, 9, eye, 7u);
        std::mt19937 random(11);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        float region[3] = {}, towards[3] = {};
        const int below = expectTheWalkFromTheRoot(tree, 3000, [&](int p, int width) {
            if (p % 40 == 0)
                for (int a = 0; a < 3; ++a) {
                    region[a] = b[2 * a] + (b[2 * a + 1] - b[2 * a]) * (0.05f + 0.9f * unit(random));
                    towards[a] = (unit(random) - 0.5f) * 0.6f;
                }
            const int out = (p / 40) % 3;
            towards[out] = (p / 120) % 2 == 0 ? 1.0f : -1.0f;
            CRayPacket packet;
            packet.count = width;
            packet.fromEye = false;
            packet.anyHit = (p / 20) % 2 == 0;
            for (int k = 0; k < width; ++k) {
                float o[3], d[3];
                for (int a = 0; a < 3; ++a) {
                    o[a] = region[a] + 0.01f * (b[2 * a + 1] - b[2 * a]) * (float(p % 40) + 0.1f * float(k));
                    d[a] = towards[a] + 0.001f * float(k);
                }
                if (k == p % width && p % 7 == 3) {
                    const CPacketNode& node = tree.nodes[std::size_t(p) % tree.nodes.size()];
                    if (node.objectCount < 0) {
                        const float off[] = {0.0f, 5e-6f, -9e-6f, 0.5f};
                        o[~node.objectCount & packetNodeAxis] = node.d + off[p % 4];
                    }
                }
                if (k == p % width && p % 11 == 5)
                    d[p % 3] = p % 2 == 0 ? 0.0f : -0.0f;
                packet.ox[k] = o[0], packet.oy[k] = o[1], packet.oz[k] = o[2];
                packet.dx[k] = d[0], packet.dy[k] = d[1], packet.dz[k] = d[2];
            }
            return packet;
        });
        EXPECT_GT(below, 0);
    }
}

// Camera rays in tiles of neighbouring directions from eyes outside the box,
// inside it and on its root's plane; now and then a lane with a zero
// component.
TEST(PacketWalkStartTest, CameraPacketsAlongAPathWalkAsFromTheRoot)
{
    for (const CBoxCase& c : boxes) {
        SCOPED_TRACE(c.name);
        const float* b = c.box;
        const float middle[3] = {0.5f * (b[0] + b[1]), 0.5f * (b[2] + b[3]), 0.5f * (b[4] + b[5])};
        const float size = b[1] - b[0];
        const float eyes[][3] = {
            {middle[0] + 0.2f * size, middle[1] + 0.1f * size, b[5] + 2.0f * size},
            {b[0] - 1.5f * size, middle[1] + 0.4f * size, b[5] + 0.5f * size},
            {middle[0] + 0.01f * size, middle[1] - 0.02f * size, middle[2] + 0.03f * size},
        };
        for (const auto& eye : eyes) {
            SCOPED_TRACE(testing::Message() << "eye " << eye[0] << " " << eye[1] << " " << eye[2]);
            // The same cuts either way, the root's on x the first drawn, with
            // the eye moved onto it.
            const CMadeTree offPlane(b, 9, eye, 5u);
            const float onPlaneEye[3] = {offPlane.nodes[0].d, eye[1], eye[2]};
            const CMadeTree onPlane(b, 9, onPlaneEye, 5u);
            for (const bool onRoot : {false, true}) {
                const CMadeTree& tree = onRoot ? onPlane : offPlane;
                const float* const at = onRoot ? onPlaneEye : eye;
                const int columns = 64;
                const int below = expectTheWalkFromTheRoot(tree, 1024, [&](int p, int width) {
                    CRayPacket packet;
                    packet.count = width;
                    packet.fromEye = true;
                    packet.anyHit = false;
                    const int tileWidth = width > 1 ? width / 2 : 1, tileHeight = width > 1 ? 2 : 1;
                    const int perRow = columns / tileWidth;
                    for (int k = 0; k < width; ++k) {
                        const int column = tileWidth * (p % perRow) + k % tileWidth;
                        const int row = tileHeight * (p / perRow) + k / tileWidth;
                        const float target[3] = {b[0] + (b[1] - b[0]) * (float(column) + 0.5f) / float(columns),
                                                 b[2] + (b[3] - b[2]) * (float(row % columns) + 0.5f) / float(columns),
                                                 middle[2]};
                        float d[3];
                        for (int a = 0; a < 3; ++a)
                            d[a] = target[a] - at[a];
                        if (k == p % width && p % 9 == 4)
                            d[p % 3] = p % 2 == 0 ? 0.0f : -0.0f;
                        packet.ox[k] = at[0], packet.oy[k] = at[1], packet.oz[k] = at[2];
                        packet.dx[k] = d[0], packet.dy[k] = d[1], packet.dz[k] = d[2];
                    }
                    return packet;
                });
                // From the root's plane every walk begins at the root.
                if (onRoot) {
                    EXPECT_EQ(below, 0);
                } else {
                    EXPECT_GT(below, 0);
                }
            }
        }
    }
}

// The float next above a positive x, and the one next below.
float floatAbove(float x) { return std::nextafter(x, HUGE_VALF); }
float floatBelow(float x) { return std::nextafter(x, 0.0f); }

struct CPlaneCase {
    const char* name;
    float eyeZ, dz;  // the rays run along z from (0.5, 0.5, eyeZ)
    float eyeSide;   // of the plane, at right angles to z
    int leaves;      // each ray visits from the root: 2 where it crosses the plane inside its interval
    int pathLength;  // of the path the packet leaves
};

// A camera packet on a tree of one plane with two empty leaves passes the
// plane without looking at its lanes exactly when every lane's crossing lies
// outside its interval, one float beyond either end being enough and the end
// itself not; the walk along its path is the walk from the root.
TEST(PacketWalkStartTest, APlaneIsPassedExactlyWhenNoRayCrossesItWithinItsInterval)
{
    // The box is [0, 1] x [0, 1] x [0, 4]: from z = -1 or 5 a ray's interval
    // is [1, 5] widened by 1e-5, from z = 2 [0, 2] widened.
    const float start = 1.0f - 1e-5f, end = 5.0f + 1e-5f, insideEnd = 2.0f + 1e-5f;
    const CPlaneCase cases[] = {
        {"up, crossing at the end", -1.0f, 1.0f, end, 2, 0},
        {"up, crossing a float past the end", -1.0f, 1.0f, floatAbove(end), 1, 1},
        {"up, crossing at the start", -1.0f, 1.0f, start, 2, 0},
        {"up, crossing a float before the start", -1.0f, 1.0f, floatBelow(start), 1, 1},
        {"down, crossing at the end", 5.0f, -1.0f, -end, 2, 0},
        {"down, crossing a float past the end", 5.0f, -1.0f, -floatAbove(end), 1, 1},
        {"down, crossing at the start", 5.0f, -1.0f, -start, 2, 0},
        {"down, crossing a float before the start", 5.0f, -1.0f, -floatBelow(start), 1, 1},
        {"from inside, crossing at the end", 2.0f, 1.0f, insideEnd, 2, 0},
        {"from inside, crossing a float past the end", 2.0f, 1.0f, floatAbove(insideEnd), 1, 1},
    };
    const std::int32_t noObjects[1] = {0};
    for (const CPlaneCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::int32_t code = 2 | (c.eyeSide < 0.0f ? packetEyeInFront : 0);
        const CPacketNode nodes[3] = {{c.eyeZ + c.eyeSide, c.eyeSide, {2}, ~code}, {0.0f, 0.0f, {0}, 0},
                                      {0.0f, 0.0f, {0}, 0}};
        const CPacketSceneView view{nodes,   noObjects, nullptr, nullptr, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 4.0f}, 1, false,
                                    nullptr, nullptr,   nullptr, true};
        void* const stack = threadPacketStack(view);
        for (const CPacketKernel* kernel : availablePacketKernels()) {
            SCOPED_TRACE(kernel->name);
            CRayPacket packet;
            packet.count = kernel->width;
            packet.fromEye = true;
            packet.anyHit = false;
            for (int k = 0; k < packet.count; ++k) {
                packet.ox[k] = 0.5f, packet.oy[k] = 0.5f, packet.oz[k] = c.eyeZ;
                packet.dx[k] = 0.0f, packet.dy[k] = 0.0f, packet.dz[k] = c.dz;
            }
            CPacketHits fromRoot;
            kernel->trace(view, packet, fromRoot, stack, nullptr);
            for (int k = 0; k < packet.count; ++k)
                EXPECT_EQ(fromRoot.leafsVisited[k], c.leaves) << "lane " << k;

            // From an empty path, and then along the path that leaves.
            std::int32_t room[2];
            CWalkPath path{room, view.depth, 0, {}, {}};
            for (const char* pass : {"from no path", "along its own path"}) {
                SCOPED_TRACE(pass);
                CPacketHits hits;
                kernel->trace(view, packet, hits, stack, &path);
                for (int k = 0; k < packet.count; ++k) {
                    EXPECT_EQ(hits.object[k], -1) << "lane " << k;
                    EXPECT_EQ(hits.leafsVisited[k], fromRoot.leafsVisited[k]) << "lane " << k;
                }
                EXPECT_EQ(hits.total.leafsVisited, fromRoot.total.leafsVisited);
                EXPECT_EQ(path.length, c.pathLength);
            }
        }
    }
}

}  // namespace
