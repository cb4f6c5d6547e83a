// The one-ray kernel, built for the baseline of any architecture.

#include "packet/scalarKernel.h"
#include "packet/kernelOf.h"
#include "packet/scalarLanes.h"

namespace packetScalar {

const CPacketKernel kernel = packetTraversal::kernelOf<CLanes>("scalar");

}  // namespace packetScalar
