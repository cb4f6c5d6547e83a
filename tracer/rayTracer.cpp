#include "tracer/rayTracer.h"

#include <algorithm>
#include <memory>

#include "bsp/bspLeaf.h"
#include "bsp/buildBSPTree.h"
#include "bsp/objectChain.h"
#include "bsp/objectExtents.h"
#include "bsp/usableThreads.h"
#include "tracer/buildMessages.h"

namespace {

CTreeBuild everyThread(int maxNumObjInLeaf, int maxTreeDepth, const CSplitRule& splitRule)
{
    CTreeBuild build;
    build.maxNumObjInLeaf = maxNumObjInLeaf;
    build.maxTreeDepth = maxTreeDepth;
    build.split = splitRule;
    build.threads = usableThreads();
    return build;
}

}  // namespace

CRayTracer::CRayTracer(CObject* chain, int lightCount, CLight* lightArray, const CTreeBuild& build) : head(chain)
{
    std::unique_ptr<CObjectList> objects(new CObjectList(chainObjects(head)));
    // Announced before the build reads or makes anything, so that running
    // out of memory in it follows the line.
    printBuildStart(objects->size());
    // The scene box, the objects' boxes merged in the chain's order, read with the extents the build classifies by.
    CBoundingBox sceneBox;
    std::unique_ptr<const CObjectExtents> extents(new CObjectExtents(*objects, build.threads, &sceneBox));
    root = buildBSPTree(objects.release(), sceneBox, build, totals, std::move(extents));
    addToBuildTotals(totals);
    printBuildDone(totals);

    numLights = lightCount;
    lights = lightArray;
}

CRayTracer::CRayTracer(CObject* head, int lightCount, CLight* lightArray, int maxNumObjInLeaf, int maxTreeDepth,
                       const CSplitRule& splitRule)
    : CRayTracer(head, lightCount, lightArray, everyThread(maxNumObjInLeaf, maxTreeDepth, splitRule))
{
}

CRayTracer::CRayTracer(CObject* chain, int lightCount, CLight* lightArray, std::unique_ptr<CBSPNode> builtRoot,
                       const CTreeTotals& builtTotals)
    : root(builtRoot.release()), head(chain), numLights(lightCount), lights(lightArray), totals(builtTotals)
{
    addToBuildTotals(totals);
}

CRayTracer::~CRayTracer() { delete root; }
