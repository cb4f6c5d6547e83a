// The eight-ray kernel. This file alone is compiled with -mavx2 (and never
// with -mfma); it is only called after the processor has been found to have
// AVX2. It includes nothing but the traversal templates and the lane type, so
// no inline function compiled here can stand in for a baseline one.

#include "packet/avx2Kernel.h"
#include "packet/avx2Lanes.h"
#include "packet/packetCameraRays.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"

const CPacketKernel avx2PacketKernel = {"avx2",
                                        CAvx2Lanes::width,
                                        &packetTraversal::tracePacket<CAvx2Lanes>,
                                        &packetTraversal::cameraRays<CAvx2Lanes>,
                                        &packetTraversal::gatherHits<CAvx2Lanes>,
                                        &packetTraversal::hitPoints<CAvx2Lanes>,
                                        &packetTraversal::towardsLight<CAvx2Lanes>,
                                        &packetTraversal::addLight<CAvx2Lanes>};
