/*
 * Collects the packet kernels this processor can run into one list, made on first use, and answers
 * the lookups by width and by name from it.
 */
#include "packet/packetKernel.h"

#include "packet/scalarKernel.h"
#if defined(CORVEL_PACKET_X86)
#include "packet/avx2Kernel.h"
#include "packet/sse2Kernel.h"
#endif

namespace {

std::vector<const CPacketKernel*> findKernels()
{
    std::vector<const CPacketKernel*> kernels{&packetScalar::kernel};
#if defined(CORVEL_PACKET_X86)
    // Appended in order of rising width, since bestPacketKernel takes the last entry.
    kernels.push_back(&packetSse2::kernel);
    // Checks the processor and that the system saves the wide registers.
    if (__builtin_cpu_supports("avx2"))
        kernels.push_back(&packetAvx2::kernel);
#endif
    return kernels;
}

}  // namespace

const std::vector<const CPacketKernel*>& availablePacketKernels()
{
    // Initialised once even when several threads call first.
    static const std::vector<const CPacketKernel*> kernels = findKernels();
    return kernels;
}

// The scalar kernel is always in the list, so back() has an element.
const CPacketKernel& bestPacketKernel() { return *availablePacketKernels().back(); }

const CPacketKernel* packetKernelOfWidth(int width)
{
    for (const CPacketKernel* kernel : availablePacketKernels())
        if (kernel->width == width)
            return kernel;
    return nullptr;
}

const std::vector<const char*>& packetKernelNames()
{
    // Independent of the processor, so a name listed here can still give null from
    // availablePacketKernel.
    static const std::vector<const char*> names{"scalar", "sse2", "avx2"};
    return names;
}

const CPacketKernel* availablePacketKernel(const std::string& name)
{
    // Compares the text, not the pointers, and case matters.
    for (const CPacketKernel* kernel : availablePacketKernels())
        if (name == kernel->name)
            return kernel;
    return nullptr;
}
