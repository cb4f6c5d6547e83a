#include "display/offscreenRenderer.h"

#include <atomic>
#include <thread>
#include <vector>

namespace {

class CImageSink : public CPixelSink {
public:
    explicit CImageSink(CImage& target) : image(target) {}
    void pixel(int column, int row, const CColour& colour) override { image.setPixel(column, row, colour); }

private:
    CImage& image;
};

}  // namespace

CRendering renderOffscreen(const CCamera& camera, CRayTracer* tracer, int width, int height, int threads)
{
    CRendering rendering;
    rendering.image = CImage(width, height);
    const CFrame frame = makeFrame(camera.fov, width, height);
    if (threads < 1)
        threads = 1;

    // Workers take rows one at a time; each row's pixels land in their own place.
    std::atomic<int> nextRow{0};
    std::vector<CFrameStatistics> perWorker(static_cast<std::size_t>(threads));
    auto work = [&](int worker) {
        resetFrameStatistics();
        CImageSink sink(rendering.image);
        for (int row = nextRow++; row < frame.rows; row = nextRow++)
            camera.traceRows(frame, tracer, row, row + 1, sink);
        perWorker[std::size_t(worker)] = frameStatistics();
    };

    std::vector<std::thread> helpers;
    for (int worker = 1; worker < threads; ++worker)
        helpers.emplace_back(work, worker);
    work(0);
    for (std::thread& helper : helpers)
        helper.join();

    for (const CFrameStatistics& statistics : perWorker)
        rendering.statistics += statistics;
    return rendering;
}
