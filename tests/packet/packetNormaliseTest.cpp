// Every kernel normalises a packet's vectors to CVec3df::normalise's bits: the
// shadow rays' directions from the hit points towards a light.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "maths/vec3df.h"
#include "packet/packetKernel.h"

namespace {

std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Hit lanes whose vector towards a light at the origin is in: the hit point is
// -in, and 0 - (-x) is x.
CShadeLanes lanesTowards(const CLaneVectors& in, int hitBits)
{
    CShadeLanes lanes{};
    lanes.hitBits = hitBits;
    for (int k = 0; k < maxPacketWidth; ++k) {
        lanes.P[0][k] = -in.x[k];
        lanes.P[1][k] = -in.y[k];
        lanes.P[2][k] = -in.z[k];
    }
    return lanes;
}

// The kernel's shadow-ray directions from lanes towards a light at the origin;
// false if a hit lane's had length 0.
bool normalise(const CPacketKernel& kernel, const CLaneVectors& in, int hitBits, CLaneVectors& out)
{
    const CShadeLight light{};
    CRayPacket rays;
    const bool ok = kernel.towardsLight(lanesTowards(in, hitBits), light, rays);
    std::memcpy(out.x, rays.dx, sizeof out.x);
    std::memcpy(out.y, rays.dy, sizeof out.y);
    std::memcpy(out.z, rays.dz, sizeof out.z);
    return ok;
}

TEST(PacketNormaliseTest, EveryKernelGivesTheReferenceBits)
{
    // Lengths from tiny to huge, subnormal components, the scene's far light.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::uniform_int_distribution<int> exponent(-140, 100);
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        for (int round = 0; round < 2000; ++round) {
            const int count = 1 + round % kernel->width;
            CLaneVectors in{}, out;
            for (int k = 0; k < count; ++k) {
                const float scale = std::ldexp(1.0f, exponent(random));
                in.x[k] = unit(random) * scale;
                in.y[k] = round % 3 == 0 ? 1000000.0f : unit(random) * scale;
                in.z[k] = unit(random) * scale;
            }
            ASSERT_TRUE(normalise(*kernel, in, (1 << count) - 1, out));
            for (int k = 0; k < count; ++k) {
                const CVec3df reference = CVec3df(in.x[k], in.y[k], in.z[k]).normalise();
                EXPECT_EQ(bitsOf(out.x[k]), bitsOf(reference[0]));
                EXPECT_EQ(bitsOf(out.y[k]), bitsOf(reference[1]));
                EXPECT_EQ(bitsOf(out.z[k]), bitsOf(reference[2]));
            }
        }
    }
}

// A zero vector in any hit lane is reported; in a lane that missed it is not.
TEST(PacketNormaliseTest, AZeroLengthWithinTheCountIsReported)
{
    for (const CPacketKernel* kernel : availablePacketKernels()) {
        SCOPED_TRACE(kernel->name);
        for (int zeroLane = 0; zeroLane < kernel->width; ++zeroLane) {
            CLaneVectors in, out;
            for (int k = 0; k < maxPacketWidth; ++k) {
                in.x[k] = 1.0f;
                in.y[k] = 2.0f;
                in.z[k] = 3.0f;
            }
            in.x[zeroLane] = in.y[zeroLane] = in.z[zeroLane] = 0.0f;
            const int everyLane = (1 << kernel->width) - 1;
            EXPECT_FALSE(normalise(*kernel, in, everyLane, out));
            EXPECT_TRUE(normalise(*kernel, in, everyLane & ~(1 << zeroLane), out));
        }
        const CLaneVectors none{};
        CLaneVectors out;
        EXPECT_TRUE(normalise(*kernel, none, 0, out));
    }
}

}  // namespace
