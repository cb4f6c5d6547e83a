#pragma once

// A kernel's table of entry points, for the lane set L of the unit that
// includes this: each entry is a template instantiated over L there.

#include "packet/packetCameraRays.h"
#include "packet/packetKernel.h"
#include "packet/packetShading.h"
#include "packet/packetTraversal.h"

namespace packetTraversal {

template <class L>
constexpr CPacketKernel kernelOf(const char* name)
{
    return {name,          L::width,       &tracePacket<L>, &cameraRays<L>,    &cameraTile<L>,
            &gatherHits<L>, &hitPoints<L>, &towardsLight<L>, &addLight<L>};
}

}  // namespace packetTraversal
