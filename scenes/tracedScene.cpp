#include "scenes/tracedScene.h"

#include "scenes/fence.h"
#include "tracer/rayTracer.h"

CTracedScene::CTracedScene(const CSceneChoice& choice, int maxNumObjInLeaf, int maxTreeDepth, const CSplitRule& rule)
    : head(buildSceneChain(choice)), lights(nullptr), tracer(nullptr)
{
    // A tree too large or out of memory: nothing of the scene stays.
    try {
        lights = buildLights();
        tracer = new CRayTracer(head, 1, lights, maxNumObjInLeaf, maxTreeDepth, rule);
    } catch (...) {
        freeFence(head);
        delete[] lights;
        throw;
    }
}

CTracedScene::~CTracedScene()
{
    delete tracer;
    freeFence(head);
    delete[] lights;
}
