/*
 * Builds one setting's tree in one of two forms and sends each later question to the form that was
 * built. The constructor settles the choice: afterwards either packets or tracer is set, and
 * kernel is valid only beside packets.
 */
#include "batch/run/settingRenderer.h"

#include <string>

#include "packet/eyeRayHit.h"
#include "packet/packetRenderer.h"
#include "packet/packetTreeCells.h"
#include "tracer/buildMessages.h"
#include "tracer/rayTracer.h"

CSettingRenderer::CSettingRenderer(CObject* head, int lightCount, CLight* lights, const CTreeBuild& build,
                                   const CCamera& view, bool reference, const std::string& kernelName)
    : camera(view)
{
    // The packet build announces the tree once it has read the chain; over
    // other objects it gives nothing, and the tracer announces its own.
    if (!reference)
        packets = CPacketScene::build(head, lightCount, lights, camera.eye, build, treeTotals, printBuildStart);
    // One test covers both ways here: the reference loop was asked for, or the packet build gave
    // nothing.
    if (!packets) {
        tracer = std::make_unique<CRayTracer>(head, lightCount, lights, build);
        treeTotals = tracer->totals;
        return;
    }
    // Completes the start line that the packet build printed through printBuildStart.
    printBuildDone(treeTotals);
    kernel = availablePacketKernel(kernelName);
    if (kernel == nullptr)
        kernel = &bestPacketKernel();
    tracerName = std::string("packet ") + kernel->name;
}

// Defined here because the header only declares CRayTracer, and deleting one needs the full type.
CSettingRenderer::~CSettingRenderer() = default;

CRendering CSettingRenderer::renderBand(const CBand& band, int threads, CPixelCounting counting,
                                        std::atomic<int>* rowsDone) const
{
    // The leading :: is needed, as the member of the same name hides the free function.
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
    // The first hit in the list serves as the nearest; on a miss this path leaves t as it was.
    t = hits.hits[0].t;
    return true;
}
