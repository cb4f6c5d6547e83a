// The four-ray kernel: SSE2, part of every x86-64 processor.

#include "packet/packetCameraRays.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"
#include "packet/sse2Kernel.h"
#include "packet/sse2Lanes.h"

namespace packetSse2 {

const CPacketKernel kernel = {"sse2",
                              CLanes::width,
                              &packetTraversal::tracePacket<CLanes>,
                              &packetTraversal::cameraRays<CLanes>,
                              &packetTraversal::gatherHits<CLanes>,
                              &packetTraversal::hitPoints<CLanes>,
                              &packetTraversal::towardsLight<CLanes>,
                              &packetTraversal::addLight<CLanes>};

}  // namespace packetSse2
