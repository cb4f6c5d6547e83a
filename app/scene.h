#pragma once

#include "scenes/fence.h"

class CRayTracer;

// The tracer the window traces: main sets it, display reads it, and a key
// that changes the setting replaces it.
extern CRayTracer* rayTracer;

// The fence of numFenceElements panels on its floor, its one light, and a
// tracer over them whose tree is cut at the midpoint of each node's longest
// axis; the tree messages are printed as it is built. Throws what the build
// throws (CTreeTooLarge, std::bad_alloc), with nothing of the scene left.
CRayTracer* buildScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth);

// Frees a scene that buildScene made: its tracer and tree, its objects and its light.
void freeScene(CRayTracer* tracer);
