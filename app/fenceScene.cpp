#include "app/fenceScene.h"

#include "app/scene.h"
#include "tracer/rayTracer.h"

CFenceScene::CFenceScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth)
    : head(buildFence(numFenceElements)), lights(nullptr), tracer(nullptr)
{
    // A tree too large or out of memory: nothing of the scene stays.
    try {
        lights = buildLights();
        tracer = new CRayTracer(head, 1, lights, maxNumObjInLeaf, maxTreeDepth);
    } catch (...) {
        freeFence(head);
        delete[] lights;
        throw;
    }
}

CFenceScene::~CFenceScene()
{
    delete tracer;
    freeFence(head);
    delete[] lights;
}
