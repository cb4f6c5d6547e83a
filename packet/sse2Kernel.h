#pragma once

#include "packet/packetKernel.h"

// The packet kernel of four rays in SSE2 registers (x86-64 builds only).
namespace packetSse2 {
extern const CPacketKernel kernel;
}
