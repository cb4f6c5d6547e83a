// The eight-ray kernel. This file alone is compiled with -mavx2 (and never
// with -mfma); it is only called after the processor has been found to have
// AVX2. It includes nothing but the traversal templates and the lane types,
// and everything it defines is named in the namespace packetAvx2: the lane
// types' functions, the kernel, and the templates instantiated over the lane
// set. So no inline function compiled here can stand in for a baseline one.

#include "packet/avx2Kernel.h"
#include "packet/kernelOf.h"
#include "packet/avx2Lanes.h"

namespace packetAvx2 {

const CPacketKernel kernel = packetTraversal::kernelOf<CLanes>("avx2");

}  // namespace packetAvx2
