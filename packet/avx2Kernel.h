#pragma once

#include "packet/packetKernel.h"

// The packet kernel of eight rays in AVX2 registers (x86-64 builds only; run it
// only where the processor has AVX2).
namespace packetAvx2 {
extern const CPacketKernel kernel;
}
