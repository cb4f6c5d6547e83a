#include "tracer/rayTracer.h"

#include <algorithm>
#include <iostream>

#include "bsp/buildBSPTree.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"

CRayTracer::CRayTracer(CObject* head, int lightCount, CLight* lightArray, int maxNumObjInLeaf, int maxTreeDepth)
{
    CObjectList* objects = new CObjectList;
    CBoundingBox sceneBox;
    for (CObject* object = head; object != nullptr; object = object->next) {
        objects->push_back(object);
        sceneBox.merge(object->box);
    }

    std::cout << "Building BSP tree with " << objects->size() << " objects\n";
    root = buildBSPTree(objects, sceneBox, maxNumObjInLeaf, std::min(maxTreeDepth, maxBuildDepth));

    std::cout << "Done. Tree contains " << numLeafs << " leaves, with an average of " << averageObjectsPerLeaf()
              << " objects per leaf.\n";

    numLights = lightCount;
    lights = lightArray;
}

CRayTracer::~CRayTracer() { delete root; }
