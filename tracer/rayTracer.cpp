#include "tracer/rayTracer.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "bsp/buildBSPTree.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"

CRayTracer::CRayTracer(CObject* head, int lightCount, CLight* lightArray, int maxNumObjInLeaf, int maxTreeDepth,
                       const CSplitRule& splitRule)
{
    std::unique_ptr<CObjectList> objects(new CObjectList);
    CBoundingBox sceneBox;
    for (CObject* object = head; object != nullptr; object = object->next) {
        objects->push_back(object);
        sceneBox.merge(object->box);
    }

    // Each line is flushed as it is printed: a large build or a long first frame
    // follows, and the line must not wait for it in a buffer.
    std::cout << "Building BSP tree with " << objects->size() << " objects\n" << std::flush;
    root = buildBSPTree(objects.release(), sceneBox, maxNumObjInLeaf, std::min(maxTreeDepth, maxBuildDepth),
                        splitRule);

    std::cout << "Done. Tree contains " << numLeafs << " leaves, with an average of " << averageObjectsPerLeaf()
              << " objects per leaf.\n" << std::flush;

    numLights = lightCount;
    lights = lightArray;
}

CRayTracer::~CRayTracer() { delete root; }
