#include "tracer/rayTracer.h"

#include <memory>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "bsp/failingAllocation.h"
#include "bsp/objectChain.h"
#include "support/stubObject.h"

namespace {

// Out of memory anywhere after the chain's list is gathered is the build's:
// the start line is out before it, whatever the build reads or makes first
// (the objects' extents among them). Only while the list itself is gathered
// may it end the build unannounced.
TEST(RayTracerMemoryTest, OutOfMemoryAfterTheListFollowsTheStartLine)
{
    CStubScene scene;
    for (int i = 0; i < 40; ++i)
        scene.add(makeBox(float(i), float(i) + 1.5f, 0.0f, 1.0f, 0.0f, 1.0f));
    CTreeBuild build;
    build.maxNumObjInLeaf = 2;
    const std::string startLine = "Building BSP tree with 40 objects\n";

    // The allocations of the list the tracer holds: the chain's, and the list's own record.
    const long long plenty = 1LL << 40;
    failAllocation(plenty);
    chainObjects(scene.head());
    const long long gathering = plenty - allocationsLeft() + 1;
    failAllocation(-1);

    // Whether a build whose allocation number failing runs out does, and what it printed.
    auto buildFailing = [&](long long failing, std::string& output) {
        testing::internal::CaptureStdout();
        bool ranOut = false;
        failAllocation(failing);
        try {
            const CRayTracer tracer(scene.head(), 0, nullptr, build);
        } catch (const std::bad_alloc&) {
            ranOut = true;
        }
        failAllocation(-1);
        output = testing::internal::GetCapturedStdout();
        return ranOut;
    };
    std::string output;
    for (long long failing = 0; buildFailing(failing, output); ++failing) {
        SCOPED_TRACE(testing::Message() << "allocation " << failing << ", " << gathering << " to gather the list");
        EXPECT_EQ(output, failing < gathering ? std::string() : startLine);
    }
    EXPECT_EQ(output.substr(0, startLine.size()), startLine);
}

}  // namespace
