// The one-ray kernel, built for the baseline of any architecture.

#include "packet/packetCameraRays.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"
#include "packet/scalarKernel.h"
#include "packet/scalarLanes.h"

namespace packetScalar {

const CPacketKernel kernel = {"scalar",
                              CLanes::width,
                              &packetTraversal::tracePacket<CLanes>,
                              &packetTraversal::cameraRays<CLanes>,
                              &packetTraversal::gatherHits<CLanes>,
                              &packetTraversal::hitPoints<CLanes>,
                              &packetTraversal::towardsLight<CLanes>,
                              &packetTraversal::addLight<CLanes>};

}  // namespace packetScalar
