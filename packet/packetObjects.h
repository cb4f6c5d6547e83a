#pragma once

#include "geometry/square.h"
#include "geometry/triangle.h"

// Whether the packet kernels can test an object: they know squares and triangles.
inline bool isPacketSquare(const CObject* object) { return dynamic_cast<const CSquare*>(object) != nullptr; }
inline bool isPacketTriangle(const CObject* object) { return dynamic_cast<const CTriangle*>(object) != nullptr; }
