// Every kernel normalises a packet's vectors to CVec3df::normalise's bits.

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
            CLaneVectors in, out;
            for (int k = 0; k < count; ++k) {
                const float scale = std::ldexp(1.0f, exponent(random));
                in.x[k] = unit(random) * scale;
                in.y[k] = round % 3 == 0 ? 1000000.0f : unit(random) * scale;
                in.z[k] = unit(random) * scale;
            }
            ASSERT_TRUE(kernel->normalise(in, count, out));
            for (int k = 0; k < count; ++k) {
                const CVec3df reference = CVec3df(in.x[k], in.y[k], in.z[k]).normalise();
                EXPECT_EQ(bitsOf(out.x[k]), bitsOf(reference[0]));
                EXPECT_EQ(bitsOf(out.y[k]), bitsOf(reference[1]));
                EXPECT_EQ(bitsOf(out.z[k]), bitsOf(reference[2]));
            }
        }
    }
}

// A zero vector in any lane within count is reported; one past count is not read.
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
            EXPECT_FALSE(kernel->normalise(in, kernel->width, out));
            EXPECT_EQ(kernel->normalise(in, zeroLane, out), true);
        }
        CLaneVectors none;
        EXPECT_TRUE(kernel->normalise(none, 0, none));
    }
}

}  // namespace
