#pragma once

#include "scenes/tracedScene.h"

// The fence scene under the midpoint rule with a tracer over it, owned and
// freed as a unit: for the offscreen tools and the tests, which unlike
// RayTracer are done with a scene before they end, and for the window, which
// replaces its scene when a key changes the setting.
class CFenceScene : public CTracedScene {
public:
    CFenceScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth)
        : CTracedScene(CSceneChoice{CSceneKind::fence, numFenceElements}, maxNumObjInLeaf, maxTreeDepth, CSplitRule())
    {
    }
};
