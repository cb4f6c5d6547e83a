#pragma once

#include <memory>
#include <string>

#include "bsp/cellWalk.h"
#include "bsp/treeBuild.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"

class CLight;
class CObject;
class CRayTracer;

// The tree of one setting and the pixel loop RayTracerBatch traces it with,
// for whole frames or bands of rows: the packet tracer over the flat tree,
// built straight from the scene's chain, with the kernel of that name (the
// widest the processor runs when the name is empty, or names one it cannot
// run); or the reference loop over the pointer tree when asked (--reference)
// or when the scene holds objects the packet tracer does not know. Only the
// form the loop reads is built. All give the same images, counts, cells and
// statistics.
class CSettingRenderer {
public:
    // Builds the tree over the chain at head as build says, with the tree
    // lines on standard output, for the camera; throws what buildBSPTree
    // throws. The objects and lights must outlive it.
    CSettingRenderer(CObject* head, int lightCount, CLight* lights, const CTreeBuild& build, const CCamera& camera,
                     bool reference, const std::string& kernelName = std::string());
    ~CSettingRenderer();
    CSettingRenderer(const CSettingRenderer&) = delete;
    CSettingRenderer& operator=(const CSettingRenderer&) = delete;

    // As ::renderBand: rowsDone, when given, counts finished rows for a progress line.
    CRendering renderBand(const CBand& band, int threads, CPixelCounting counting = CPixelCounting::off,
                          std::atomic<int>* rowsDone = nullptr) const;
    CRendering renderFrame(int width, int height, int threads, CPixelCounting counting = CPixelCounting::off,
                           std::atomic<int>* rowsDone = nullptr) const
    {
        return renderBand(CBand::wholeFrame(width, height), threads, counting, rowsDone);
    }

    const CTreeTotals& totals() const { return treeTotals; }

    // The tree's cells, for its statistics and pictures, while the renderer stands.
    CCellWalk cells() const;

    CBoundingBox sceneBox() const;

    // The nearest hit's distance along the ray from the camera's eye in
    // direction, as the pixel loop finds it; false when there is none. The
    // reference loop counts it on the calling thread's counters, which every
    // frame resets first.
    bool eyeRayHit(const CVec3df& direction, float& t) const;

    // The reference loop's tracer over the pointer tree; null for the packet tracer.
    CRayTracer* pointerTracer() const { return tracer.get(); }

    // The bytes of the packet tracer's flat tree; 0 for the reference loop.
    std::size_t packetBytes() const { return packets ? packets->memoryBytes() : 0; }

    // "packet avx2" (or sse2, scalar), or "reference".
    const char* name() const { return tracerName.c_str(); }

private:
    CCamera camera;
    std::unique_ptr<CRayTracer> tracer;     // the pointer tree, for the reference loop alone
    std::unique_ptr<CPacketScene> packets;  // the flat tree, for the packet tracer alone
    const CPacketKernel* kernel = nullptr;
    CTreeTotals treeTotals;
    std::string tracerName = "reference";
};
