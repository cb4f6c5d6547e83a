#pragma once

class CObject;
class CLight;
class CRayTracer;

// The fence scene with a tracer over it, owned and freed as a unit: for the
// offscreen tools and the tests, which unlike RayTracer are done with a scene
// before they end, and for the window, which replaces its scene when a key
// changes the setting. The tracer prints its tree messages as it is built;
// a build that fails leaves nothing of the scene behind.
class CFenceScene {
public:
    CObject* head;
    CLight* lights;
    CRayTracer* tracer;

    CFenceScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth);
    ~CFenceScene();
    CFenceScene(const CFenceScene&) = delete;
    CFenceScene& operator=(const CFenceScene&) = delete;
};
