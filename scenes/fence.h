#pragma once

#include <functional>
#include <string>

#include "geometry/light.h"
#include "geometry/material.h"
#include "geometry/object.h"
#include "maths/colour.h"
#include "maths/vec3df.h"

// The fence scene: upright panels in a row on a floor, lit by one far light.
extern CColour lightAmbient, lightDiffuse, lightSpecular;
extern CVec3df lightPosition;
extern CColour fenceDiffuse, fenceAmbient, fenceSpecular;
extern CColour floorDiffuse, floorAmbient, floorSpecular;
extern CMaterial fenceMaterial, floorMaterial;

// The largest fence start-up accepts: panel k is centred at z = -2k - 0.5, and a
// float holds such a half exactly only below 2^23, so n may reach 2^22.
constexpr int maxFenceElements = 1 << 22;

// Why a fence size lies outside 1 to maxFenceElements, or an empty string.
std::string fenceElementsProblem(int numFenceElements);

// Panels 0 to n-1 and then the floor, chained through next; returns the head
// (the floor alone when n < 1, which start-up refuses before it gets here).
CObject* buildFence(int numFenceElements);

// The floor under a fence of n panels: 20 wide, from z = 0 to z = -(2n - 1).
CObject* newFloor(int numFenceElements);

// makeObject(0) to makeObject(count - 1) chained in that order, then the floor
// for count; returns the head. Throws what makeObject or an allocation throws,
// with everything made so far freed.
CObject* chainOverFloor(int count, const std::function<CObject*(int)>& makeObject);

// Frees a chain that buildFence or chainOverFloor made.
void freeFence(CObject* head);

// The scene's one light, in a heap array of its own.
CLight* buildLights();
