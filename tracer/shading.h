#pragma once

#include "maths/colour.h"

// What every shader of the scene takes from CRayTracer::shade, so that the
// packet shader (and the benchmarks' yardstick) shade exactly as it does.

// The colour of a ray that meets nothing.
inline const CColour shadeBackground(0.9f, 0.9f, 0.9f);

// Secondary rays start this far off the surface, along its normal.
constexpr float surfaceOffset = 0.0001f;

// A ray reflects only while its depth is below this.
constexpr int maxReflectionDepth = 3;
