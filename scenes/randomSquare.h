#pragma once

#include "scenes/sceneRandom.h"
#include "maths/vec3df.h"

class CObject;

// A square of the fence material centred at a random point of the box from low
// to high, with random sides from 0.25 to 1.5 and facing +x, +y or +z at
// random, so that its world box stays exact. Draws six numbers from random,
// always in the same order.
CObject* newRandomSquare(CSceneRandom& random, const CVec3df& low, const CVec3df& high);

// The same centred at centre: draws the last three numbers only.
CObject* newRandomSquareAt(CSceneRandom& random, const CVec3df& centre);
