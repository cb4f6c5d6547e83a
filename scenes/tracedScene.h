#pragma once

#include "scenes/sceneChoice.h"
#include "bsp/splitRule.h"

class CLight;
class CObject;
class CRayTracer;

// Any scene with a tracer over it built by a split rule, owned and freed as a
// unit. The tracer prints its tree messages as it is built; a build that fails
// leaves nothing of the scene behind.
class CTracedScene {
public:
    CObject* head;
    CLight* lights;
    CRayTracer* tracer;

    CTracedScene(const CSceneChoice& choice, int maxNumObjInLeaf, int maxTreeDepth, const CSplitRule& rule);
    ~CTracedScene();
    CTracedScene(const CTracedScene&) = delete;
    CTracedScene& operator=(const CTracedScene&) = delete;
};
