#include "app/fenceScene.h"

#include "app/scene.h"
#include "tracer/rayTracer.h"

CFenceScene::CFenceScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth)
    : head(buildFence(numFenceElements)), lights(buildLights()),
      tracer(new CRayTracer(head, 1, lights, maxNumObjInLeaf, maxTreeDepth))
{
}

CFenceScene::~CFenceScene()
{
    delete tracer;
    freeFence(head);
    delete[] lights;
}
