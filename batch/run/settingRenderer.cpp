#include "batch/run/settingRenderer.h"

#include <string>

#include "packet/packetRenderer.h"

CSettingRenderer::CSettingRenderer(CRayTracer* rayTracer, const CCamera& view, bool reference, int threads)
    : tracer(rayTracer), camera(view)
{
    if (reference)
        return;
    packets = CPacketScene::compile(*tracer, camera.eye, threads);
    if (packets)
        kernel = &bestPacketKernel();
}

CRendering CSettingRenderer::renderBand(const CBand& band, int threads, CPixelCounting counting,
                                      std::atomic<int>* rowsDone) const
{
    if (!packets)
        return ::renderBand(camera, tracer, band, threads, counting, rowsDone);
    return renderBandInPackets(camera, *packets, *kernel, band, threads, counting, rowsDone);
}

const char* CSettingRenderer::name() const
{
    if (!packets)
        return "reference";
    static const std::string packetName = std::string("packet ") + bestPacketKernel().name;
    return packetName.c_str();
}
