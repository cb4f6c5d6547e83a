#pragma once

#include "geometry/square.h"

// Whether the packet kernels can test an object: they know only squares.
inline bool isPacketObject(const CObject* object) { return dynamic_cast<const CSquare*>(object) != nullptr; }
