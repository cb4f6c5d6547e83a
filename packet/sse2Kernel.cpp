// The four-ray kernel: SSE2, part of every x86-64 processor.

#include "packet/sse2Kernel.h"
#include "packet/kernelOf.h"
#include "packet/sse2Lanes.h"

namespace packetSse2 {

const CPacketKernel kernel = packetTraversal::kernelOf<CLanes>("sse2");

}  // namespace packetSse2
