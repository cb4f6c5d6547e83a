// Where the walk of a packet from the eye begins, on a tree of one plane with
// two empty leaves: the walk along the eye path is the walk from the root,
// and the plane is passed without looking at the lanes exactly when every
// lane's crossing lies outside its interval, one float beyond either end
// being enough and the end itself not.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "packet/packetKernel.h"
#include "packet/packetStack.h"

namespace {

float floatAbove(float x) { return std::nextafter(x, HUGE_VALF); }
float floatBelow(float x) { return std::nextafter(x, 0.0f); }

struct CPlaneCase {
    const char* name;
    float eyeZ, dz;  // the rays run along z from (0.5, 0.5, eyeZ)
    float eyeSide;   // of the plane, at right angles to z
    int leaves;      // each ray visits from the root: 2 where it crosses the plane inside its interval
    int pathLength;  // of the path the packet leaves
};

TEST(EyeWalkStartTest, APlaneIsPassedExactlyWhenNoRayCrossesItWithinItsInterval)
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
        const CPacketSceneView view{nodes, noObjects, nullptr, nullptr, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 4.0f}, 1};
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
            CEyePath path{room, view.depth, 0, {}, {}};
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
