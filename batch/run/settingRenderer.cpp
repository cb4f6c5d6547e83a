#include "batch/run/settingRenderer.h"

#include <string>

#include "packet/packetRenderer.h"

CSettingRenderer::CSettingRenderer(CRayTracer* rayTracer, const CCamera& view, bool reference, int threads,
                                   const std::string& kernelName)
    : tracer(rayTracer), camera(view)
{
    if (reference)
        return;
    packets = CPacketScene::compile(*tracer, camera.eye, threads);
    if (!packets)
        return;
    kernel = availablePacketKernel(kernelName);
    if (kernel == nullptr)
        kernel = &bestPacketKernel();
    tracerName = std::string("packet ") + kernel->name;
}

CRendering CSettingRenderer::renderBand(const CBand& band, int threads, CPixelCounting counting,
                                      std::atomic<int>* rowsDone) const
{
    if (!packets)
        return ::renderBand(camera, tracer, band, threads, counting, rowsDone);
    return renderBandInPackets(camera, *packets, *kernel, band, threads, counting, rowsDone);
}
