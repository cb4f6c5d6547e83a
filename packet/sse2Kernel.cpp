// The four-ray kernel: SSE2, part of every x86-64 processor.

#include "packet/packetCameraRays.h"
#include "packet/packetTraversal.h"
#include "packet/sse2Kernel.h"
#include "packet/sse2Lanes.h"

const CPacketKernel sse2PacketKernel = {"sse2", CSse2Lanes::width, &packetTraversal::tracePacket<CSse2Lanes>,
                                        &packetTraversal::cameraRays<CSse2Lanes>, &packetTraversal::normaliseLanes<CSse2Lanes>};
