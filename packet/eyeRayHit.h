#pragma once

#include "maths/vec3df.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"

// The nearest hit along the ray from eye, the eye the scene was compiled
// for, in direction, traced alone by kernel: its distance in t, as
// CRayTracer::intersect finds it, or false when the ray meets nothing. It
// counts on no counters.
bool eyeRayHit(const CPacketScene& scene, const CPacketKernel& kernel, const CVec3df& eye, const CVec3df& direction,
               float& t);
