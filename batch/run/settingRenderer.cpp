#include "batch/run/settingRenderer.h"

#include <string>

#include "packet/eyeRayHit.h"
#include "packet/packetObjects.h"
#include "packet/packetRenderer.h"
#include "packet/packetTreeCells.h"
#include "tracer/buildMessages.h"
#include "tracer/rayTracer.h"

namespace {

// The chain's objects, and whether the packet tracer knows every one of them.
struct CChainObjects {
    std::size_t count = 0;
    bool packetObjects = true;
};

CChainObjects chainObjects(const CObject* head)
{
    CChainObjects objects;
    for (const CObject* object = head; object != nullptr; object = object->next) {
        ++objects.count;
        objects.packetObjects = objects.packetObjects && isPacketObject(object);
    }
    return objects;
}

}  // namespace

CSettingRenderer::CSettingRenderer(CObject* head, int lightCount, CLight* lights, const CTreeBuild& build,
                                   const CCamera& view, bool reference, const std::string& kernelName)
    : camera(view)
{
    const CChainObjects objects = reference ? CChainObjects{} : chainObjects(head);
    if (reference || !objects.packetObjects) {
        tracer = std::make_unique<CRayTracer>(head, lightCount, lights, build);
        treeTotals = tracer->totals;
        return;
    }
    printBuildStart(objects.count);
    packets = CPacketScene::build(head, lightCount, lights, camera.eye, build, treeTotals);
    printBuildDone(treeTotals);
    kernel = availablePacketKernel(kernelName);
    if (kernel == nullptr)
        kernel = &bestPacketKernel();
    tracerName = std::string("packet ") + kernel->name;
}

CSettingRenderer::~CSettingRenderer() = default;

CRendering CSettingRenderer::renderBand(const CBand& band, int threads, CPixelCounting counting,
                                        std::atomic<int>* rowsDone) const
{
    if (!packets)
        return ::renderBand(camera, tracer.get(), band, threads, counting, rowsDone);
    return renderBandInPackets(camera, *packets, *kernel, band, threads, counting, rowsDone);
}

CCellWalk CSettingRenderer::cells() const
{
    return packets ? packetTreeCells(*packets) : pointerTreeCells(tracer->root);
}

CBoundingBox CSettingRenderer::sceneBox() const { return packets ? packetSceneBox(*packets) : tracer->root->box; }

bool CSettingRenderer::eyeRayHit(const CVec3df& direction, float& t) const
{
    if (packets)
        return ::eyeRayHit(*packets, *kernel, camera.eye, direction, t);
    CRay ray(camera.eye, direction);
    CHitList hits;
    tracer->intersect(ray, hits);
    if (hits.count == 0)
        return false;
    t = hits.hits[0].t;
    return true;
}
