#pragma once

#include "packet/packetKernel.h"

// The packet kernel of one ray in plain floats; every build has it.
namespace packetScalar {
extern const CPacketKernel kernel;
}
