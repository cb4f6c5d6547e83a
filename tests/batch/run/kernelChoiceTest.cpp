// --kernel as a user meets it: each packet kernel the processor runs, forced
// by name, traces the reference pixel loop's image and counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet/packetKernel.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace {

const CTimeout runLimit(120000);

class CKernelChoiceTest : public CScratchDirectoryTest {
protected:
    // The tree lines and the statistics line, the image file and the cost counts of one run.
    struct CTraced {
        std::string report;
        std::string image;
        std::string leafs;
        std::string tests;
    };

    CTraced trace(const std::string& name, std::vector<std::string> tracer) const
    {
        std::vector<std::string> arguments{"--size", "97x61", "--fence", "500", "--leaf", "3", "--depth", "12",
                                           "--threads", "3", "-o", file(name + ".ppm"), "--cost-image", file(name)};
        arguments.insert(arguments.end(), tracer.begin(), tracer.end());
        const CToolRun run = runToEnd(RAYTRACERBATCH_PATH, arguments, CChildOptions(), runLimit);
        EXPECT_EQ(run.status, 0) << run.err;
        CTraced traced;
        for (const std::string& line : textLines(run.out))
            if (line.rfind("Tree build ", 0) != 0)
                traced.report += line + "\n";
        traced.image = contents(file(name + ".ppm"));
        traced.leafs = contents(file(name + "-leafs.csv"));
        traced.tests = contents(file(name + "-tests.csv"));
        return traced;
    }
};

TEST_F(CKernelChoiceTest, EveryKernelTheProcessorRunsTracesTheReferenceImageAndCounts)
{
    const CTraced reference = trace("reference", {"--reference"});
    ASSERT_NE(reference.report.find("NumShadeRays = 5917"), std::string::npos) << reference.report;
    ASSERT_FALSE(reference.image.empty());
    std::vector<std::string> names{"auto"};
    for (const CPacketKernel* kernel : availablePacketKernels())
        names.push_back(kernel->name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CTraced traced = trace(name, {"--kernel", name});
        EXPECT_EQ(traced.report, reference.report);
        EXPECT_TRUE(traced.image == reference.image);
        EXPECT_EQ(traced.leafs, reference.leafs);
        EXPECT_EQ(traced.tests, reference.tests);
    }
}

}  // namespace
