#pragma once

class CObject;
class CLight;
class CRayTracer;

// The fence scene with a tracer over it, owned and freed as a unit: for the
// offscreen tools and the tests, which unlike RayTracer are done with a scene
// before they end. The tracer prints its tree messages as it is built.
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
