#pragma once

#include <memory>
#include <string>

#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "packet/packetKernel.h"
#include "packet/packetScene.h"

class CRayTracer;

// The pixel loop RayTracerBatch traces with, for whole frames or bands of
// rows: the packet tracer with the kernel of that name (the widest the
// processor runs when the name is empty, or names one it cannot run), or the
// reference loop when asked (--reference) or when the scene holds objects the
// packet tracer does not know. All give the same images and counts.
class CSettingRenderer {
public:
    // Compiles the packet tracer's copy of the tree for the camera on
    // `threads` threads unless the reference loop is asked for; throws
    // std::bad_alloc.
    CSettingRenderer(CRayTracer* tracer, const CCamera& camera, bool reference, int threads = 1,
                     const std::string& kernelName = std::string());

    // As ::renderBand: rowsDone, when given, counts finished rows for a progress line.
    CRendering renderBand(const CBand& band, int threads, CPixelCounting counting = CPixelCounting::off,
                          std::atomic<int>* rowsDone = nullptr) const;
    CRendering renderFrame(int width, int height, int threads, CPixelCounting counting = CPixelCounting::off,
                           std::atomic<int>* rowsDone = nullptr) const
    {
        return renderBand(CBand::wholeFrame(width, height), threads, counting, rowsDone);
    }

    // The bytes of the packet tracer's copy of the tree; 0 for the reference loop.
    std::size_t packetBytes() const { return packets ? packets->memoryBytes() : 0; }

    // "packet avx2" (or sse2, scalar), or "reference".
    const char* name() const { return tracerName.c_str(); }

private:
    CRayTracer* tracer;
    CCamera camera;
    std::unique_ptr<CPacketScene> packets;  // null for the reference loop
    const CPacketKernel* kernel = nullptr;
    std::string tracerName = "reference";
};
