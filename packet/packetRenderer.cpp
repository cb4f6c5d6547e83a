/*
 * Wraps tracePacketRows as the row tracer that renderBand calls with ranges of rows, leaving the
 * band, threads, counting and progress to renderBand.
 */
#include "packet/packetRenderer.h"

#include "packet/packetRows.h"

CRendering renderBandInPackets(const CCamera& camera, const CPacketScene& scene, const CPacketKernel& kernel,
                               const CBand& band, int threads, CPixelCounting counting, std::atomic<int>* rowsDone)
{
    const CRowTracer packets = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        tracePacketRows(scene, kernel, camera, frame, firstRow, endRow, sink);
    };
    return renderBand(camera, packets, band, threads, counting, rowsDone, CWorkerStack::shallow);
}
