#pragma once

#include "packet/packetData.h"

// The calling thread's memory for the packet kernels' traversal stack over
// scene: two entries per level of its tree. Kept for the thread's next rows and
// frames, and grown when a deeper tree needs more; throws std::bad_alloc.
void* threadPacketStack(const CPacketSceneView& scene);
