// The four-ray kernel: SSE2, part of every x86-64 processor.

#include "packet/packetCameraRays.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"
#include "packet/sse2Kernel.h"
#include "packet/sse2Lanes.h"

// A const at namespace scope is internal to its file by default; the extern declaration in
// sse2Kernel.h gives this one external linkage, so that include must stay. Lane masks here use
// four bits, 15 being a full packet.
const CPacketKernel sse2PacketKernel = {"sse2",
                                        CSse2Lanes::width,
                                        &packetTraversal::tracePacket<CSse2Lanes>,
                                        &packetTraversal::cameraRays<CSse2Lanes>,
                                        &packetTraversal::gatherHits<CSse2Lanes>,
                                        &packetTraversal::hitPoints<CSse2Lanes>,
                                        &packetTraversal::towardsLight<CSse2Lanes>,
                                        &packetTraversal::addLight<CSse2Lanes>};
