#include "batch/run/settingRenderer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/camera.h"
#include "packet/packetKernel.h"
#include "support/quietBuild.h"
#include "support/stubObject.h"

namespace {

// The name of the loop a renderer over the chain at head traces with.
std::string rendererName(CObject* head, bool reference, const std::string& kernel = std::string())
{
    return quietly([&] { return std::make_unique<CSettingRenderer>(head, 0, nullptr, CTreeBuild(), camera, reference,
                                                                    kernel); })
        ->name();
}

// Objects the kernels cannot test keep the batch tool on the reference loop,
// as --reference does; a fence of squares takes the widest packet kernel.
TEST(SettingRendererTest, TreeWithOtherObjectsTracesWithTheReferenceLoop)
{
    CStubScene stubs;
    stubs.add(makeBox(0, 1, 0, 1, 0, 1));
    stubs.add(makeBox(2, 3, 0, 1, 0, 1));
    EXPECT_EQ(rendererName(stubs.head(), false), "reference");

    const std::unique_ptr<CFenceScene> fence = quietFence(3, 5, 20);
    EXPECT_EQ(rendererName(fence->head, true), "reference");
    EXPECT_EQ(rendererName(fence->head, false), std::string("packet ") + bestPacketKernel().name);
}

// A kernel named (--kernel) is the one that traces; a name the processor
// cannot run, which only a rank on another machine meets, gives the widest.
TEST(SettingRendererTest, TracesWithTheKernelNamed)
{
    const std::unique_ptr<CFenceScene> fence = quietFence(3, 5, 20);
    for (const CPacketKernel* kernel : availablePacketKernels())
        EXPECT_EQ(rendererName(fence->head, false, kernel->name), std::string("packet ") + kernel->name);
    for (const char* name : {"", "avx512", "none"})
        EXPECT_EQ(rendererName(fence->head, false, name), std::string("packet ") + bestPacketKernel().name) << name;
    EXPECT_EQ(rendererName(fence->head, true, "scalar"), "reference");
}

}  // namespace
