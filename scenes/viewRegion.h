#pragma once

#include "scenes/sceneRandom.h"
#include "maths/vec3df.h"

// The part of the world the window's start view sees, where the random
// scenes put their squares: the camera's pyramid of view for its 300 x 200
// window, from `nearest` to `farthest` along its line of sight, over the
// floor by `above`. Its points are spread evenly through that volume, so that
// every depth covers about as much of the image as every other.
struct CViewRegion {
    float nearest;
    float farthest;
    float above;

    // A point of the region, drawn from random; the same seed gives the same
    // points in every build (only exact float steps and square roots).
    CVec3df point(CSceneRandom& random) const;
};
