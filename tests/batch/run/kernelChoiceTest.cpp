// --kernel as a user meets it: each packet kernel the processor runs, forced
// by name, traces the reference pixel loop's image and counts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "packet/packetKernel.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace {

// Checks that the choice of packet kernel changes nothing a user can see. For each scene, the test
// runs the batch tool once with --reference, then once for "auto" and for each available kernel
// name. Every run goes through trace(), which collects the printed lines, the image and both count
// files as text, so results are compared whole and exactly.
const CTimeout runLimit(120000);

// A scene and a split rule to trace it under.
struct CKernelScene {
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CKernelScene.
void PrintTo(const CKernelScene& scene, std::ostream* out) { *out << scene.name; }

const CKernelScene kernelScenes[] = {
    {"Fence", {"--fence", "500"}},
    {"FenceSah", {"--fence", "500", "--split", "sah"}},
    {"Scatter", {"--scene", "scatter", "--count", "500"}},
    {"ScatterSah", {"--scene", "scatter", "--count", "500", "--split", "sah"}},
    {"Clusters", {"--scene", "clusters", "--count", "500"}},
    {"ClustersSah", {"--scene", "clusters", "--count", "500", "--split", "sah"}},
};

class CKernelChoiceTest : public CScratchDirectoryTest, public testing::WithParamInterface<CKernelScene> {
protected:
    // The tree lines and the statistics line, the image file and the cost counts of one run.
    struct CTraced {
        std::string report;
        std::string image;
        std::string leafs;
        std::string tests;
    };

    // The name keys the output files: a distinct one per run keeps a run from reading an earlier
    // run's files.
    CTraced trace(const std::string& name, std::vector<std::string> tracer) const
    {
        // 97 and 61 are prime, so packets 2, 4 or 8 pixels wide or high leave a remainder at the
        // image's edges.
        std::vector<std::string> arguments{"--size", "97x61", "--leaf", "3", "--depth", "12", "--threads", "3",
                                           "-o", file(name + ".ppm"), "--cost-image", file(name)};
        arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
        arguments.insert(arguments.end(), tracer.begin(), tracer.end());
        const CToolRun run = runToEnd(RAYTRACERBATCH_PATH, arguments, CChildOptions(), runLimit);
        // ASSERT_EQ cannot be used here, as it needs a function returning void.
        EXPECT_EQ(run.status, 0) << run.err;
        CTraced traced;
        // Searching from position 0 matches only at the line's start, so just the lines beginning
        // this way are dropped.
        for (const std::string& line : textLines(run.out))
            if (line.rfind("Tree build ", 0) != 0)
                traced.report += line + "\n";
        traced.image = contents(file(name + ".ppm"));
        traced.leafs = contents(file(name + "-leafs.csv"));
        traced.tests = contents(file(name + "-tests.csv"));
        return traced;
    }
};

TEST_P(CKernelChoiceTest, EveryKernelTheProcessorRunsTracesTheReferenceImageAndCounts)
{
    const CTraced reference = trace("reference", {"--reference"});
    // 5917 is 97 x 61, one per pixel, whatever the scene. This also keeps two empty reports from
    // passing as equal.
    ASSERT_NE(reference.report.find("NumShadeRays = 5917"), std::string::npos) << reference.report;
    ASSERT_FALSE(reference.image.empty());
    std::vector<std::string> names{"auto"};
    for (const CPacketKernel* kernel : availablePacketKernels())
        names.push_back(kernel->name);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const CTraced traced = trace(name, {"--kernel", name});
        EXPECT_EQ(traced.report, reference.report);
        // Compared as a bool to keep image bytes out of the failure message.
        EXPECT_TRUE(traced.image == reference.image);
        EXPECT_EQ(traced.leafs, reference.leafs);
        EXPECT_EQ(traced.tests, reference.tests);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, CKernelChoiceTest, testing::ValuesIn(kernelScenes),
                         [](const testing::TestParamInfo<CKernelScene>& info) { return info.param.name; });

}  // namespace
