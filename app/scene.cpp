/*
 * Builds and frees the window's scene, whose one handle is the tracer: freeScene finds the objects
 * and lights through it.
 */
#include "app/scene.h"

#include "tracer/rayTracer.h"

CRayTracer* rayTracer = nullptr;

CRayTracer* buildScene(int numFenceElements, int maxNumObjInLeaf, int maxTreeDepth)
{
    CObject* head = buildFence(numFenceElements);
    // Null until built, so the handler's delete[] does nothing if buildLights throws.
    CLight* lights = nullptr;
    try {
        lights = buildLights();
        return new CRayTracer(head, 1, lights, maxNumObjInLeaf, maxTreeDepth);
    } catch (...) {
        freeFence(head);
        delete[] lights;
        throw;
    }
}

void freeScene(CRayTracer* tracer)
{
    if (tracer == nullptr)
        return;
    // Read first: the tracer's members are gone once it is deleted.
    CObject* head = tracer->head;
    CLight* lights = tracer->lights;
    delete tracer;
    freeFence(head);
    delete[] lights;
}
