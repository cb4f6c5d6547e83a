// The one-ray kernel, built for the baseline of any architecture.

#include "packet/packetCameraRays.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"
#include "packet/scalarKernel.h"
#include "packet/scalarLanes.h"

// The initialiser is positional, so its entries must keep the order in which CPacketKernel
// declares its members. The width has to come from the same lane type as the functions: here a
// lane mask uses bit 0 alone.
const CPacketKernel scalarPacketKernel = {"scalar",
                                          CScalarLanes::width,
                                          &packetTraversal::tracePacket<CScalarLanes>,
                                          &packetTraversal::cameraRays<CScalarLanes>,
                                          &packetTraversal::gatherHits<CScalarLanes>,
                                          &packetTraversal::hitPoints<CScalarLanes>,
                                          &packetTraversal::towardsLight<CScalarLanes>,
                                          &packetTraversal::addLight<CScalarLanes>};
