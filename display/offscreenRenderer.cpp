#include "display/offscreenRenderer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include <pthread.h>

#include "bsp/deepStackThread.h"
#include "bsp/usableThreads.h"
#include "display/keptWorkers.h"
#include "display/rowHandOut.h"

namespace {

// A shallow worker's stack: the packet tracer's shading with its reflections
// takes a few kilobytes a level, its walk's stack lies on the heap, and the
// system keeps freed stacks of this size for the next frame's threads.
constexpr std::size_t shallowStackBytes = std::size_t(1) << 20;

// Shallow workers are kept from frame to frame (their stacks are small), as
// many as the machine runs at once; a frame that asks for more has threads
// made for it alone. They are never ended, so that no exit waits for a frame
// still running.
CKeptWorkers& keptShallowWorkers()
{
    static CKeptWorkers* const workers =
        new CKeptWorkers(shallowStackBytes, usableThreads());
    return *workers;
}

// The bytes of the calling thread's stack below the caller's frame: 0 where
// the system does not tell.
std::size_t stackRoom()
{
    thread_local const char* lowest = nullptr;
    thread_local bool known = false;
    if (!known) {
        pthread_attr_t attributes;
        if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
            void* address = nullptr;
            std::size_t size = 0;
            if (pthread_attr_getstack(&attributes, &address, &size) == 0)
                lowest = static_cast<const char*>(address);
            pthread_attr_destroy(&attributes);
        }
        known = true;
    }
    const char here = 0;
    const char* const at = &here;
    return lowest != nullptr && at > lowest ? std::size_t(at - lowest) : 0;
}

// Stores a band's colours, and its pixels' counts when they are kept, at the
// band's own rows.
class CBandSink : public CPixelSink {
public:
    CBandSink(CRendering& target, int bandFirstRow) : rendering(target), firstRow(bandFirstRow) {}

    void pixel(int column, int row, const CColour& colour) override
    {
        rendering.image.setPixel(column, row - firstRow, colour);
    }
    void pixels(int firstColumn, int row, int count, const CColour* colours) override
    {
        rendering.image.setPixels(firstColumn, row - firstRow, count, colours);
    }
    void pixelChannels(int firstColumn, int row, int count, const float* red, const float* green,
                       const float* blue) override
    {
        rendering.image.setPixelChannels(firstColumn, row - firstRow, count, red, green, blue);
    }
    bool wantsPixelCounts() const override { return !rendering.counts.empty(); }
    void pixelCounts(int column, int row, long long leafsVisited, long long intersectionTests) override
    {
        rendering.counts.set(column, row - firstRow, leafsVisited, intersectionTests);
    }
    void pixelTime(int column, int row, long long nanoseconds) override
    {
        rendering.counts.setTime(column, row - firstRow, nanoseconds);
    }

private:
    CRendering& rendering;
    int firstRow;
};

// The band cut to its frame: rows within [0, height), endRow not before firstRow.
CBand cutToFrame(CBand band)
{
    band.width = std::max(band.width, 0);
    band.height = std::max(band.height, 0);
    band.firstRow = std::clamp(band.firstRow, 0, band.height);
    band.endRow = std::clamp(band.endRow, band.firstRow, band.height);
    return band;
}

// Runs work(0) to work(threads - 1) on threads of their own made for them, or
// work(0) on the calling thread when the system gives none; gives the number
// of works run.
int runOnNewThreads(int threads, CWorkerStack workerStack, const std::function<void(int)>& work)
{
    const std::size_t stackBytes =
        workerStack == CWorkerStack::deep ? CDeepStackThread::stackBytes : shallowStackBytes;
    std::vector<std::unique_ptr<CDeepStackThread>> workers;
    try {
        workers.reserve(std::size_t(threads));
        for (int worker = 0; worker < threads; ++worker) {
            workers.push_back(std::make_unique<CDeepStackThread>(stackBytes));
            if (!workers.back()->start([&work, worker] { work(worker); })) {
                workers.pop_back();
                break;
            }
        }
    } catch (const std::bad_alloc&) {
        // For a thread's state: go on with those running.
    }
    if (workers.empty())
        work(0);
    for (const std::unique_ptr<CDeepStackThread>& worker : workers)
        worker->join();
    return std::max(int(workers.size()), 1);
}

}  // namespace

CRendering renderBand(const CCamera& camera, CRayTracer* tracer, const CBand& band, int threads,
                      CPixelCounting counting, std::atomic<int>* rowsDone)
{
    const CRowTracer reference = [&camera, tracer](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        camera.traceRows(frame, tracer, firstRow, endRow, sink);
    };
    return renderBand(camera, reference, band, threads, counting, rowsDone);
}

CRendering renderBand(const CCamera& camera, const CRowTracer& traceRows, const CBand& requested, int threads,
                      CPixelCounting counting, std::atomic<int>* rowsDone, CWorkerStack workerStack)
{
    CRendering rendering;
    rendering.band = cutToFrame(requested);
    const CBand& band = rendering.band;
    // Every pixel is set by the worker that traces its row, which touches the
    // buffers' memory first.
    rendering.image = CImage::unset(band.width, band.rows());
    if (counting == CPixelCounting::on)
        rendering.counts = CPixelCounts::unset(band.width, band.rows());
    // An empty band keeps no counts either way.
    if (band.width == 0 || band.rows() == 0)
        return rendering;

    const CFrame frame = makeFrame(camera.fov, band.width, band.height);
    if (threads < 1)
        threads = 1;

    // Workers take ranges of rows as they go; each row's pixels land in their
    // own place. A worker that fails (out of memory) stops the others; its
    // error is raised here.
    CRowHandOut handOut(band.firstRow, band.endRow, threads);
    std::vector<CFrameStatistics> perWorker(static_cast<std::size_t>(threads));
    std::vector<std::exception_ptr> failures(static_cast<std::size_t>(threads));
    const std::function<void(int)> work = [&](int worker) {
        try {
            resetFrameStatistics();
            CBandSink sink(rendering, band.firstRow);
            for (CRowRange rows = handOut.next(); !rows.empty(); rows = handOut.next()) {
                traceRows(frame, rows.firstRow, rows.endRow, sink);
                if (rowsDone != nullptr)
                    rowsDone->fetch_add(rows.endRow - rows.firstRow, std::memory_order_relaxed);
            }
            perWorker[std::size_t(worker)] = frameStatistics();
        } catch (...) {
            failures[std::size_t(worker)] = std::current_exception();
            handOut.stop();
        }
    };

    // Every worker runs on a thread with a stack for the deepest tree, whatever
    // the calling thread's, or the shallow stack asked for: kept threads, when
    // no other frame is using them, with the calling thread as the first
    // worker when its stack has room for a shallow one's. Threads the system
    // will not give (a process limit) leave the rows to those that started, or
    // to the calling thread when none did; the result is the same for any
    // number.
    const bool callerJoins = workerStack == CWorkerStack::shallow && stackRoom() >= shallowStackBytes;
    const int kept =
        workerStack == CWorkerStack::shallow ? keptShallowWorkers().run(threads, work, callerJoins) : 0;
    rendering.threads = kept > 0 ? kept : runOnNewThreads(threads, workerStack, work);
    for (const std::exception_ptr& failure : failures)
        if (failure)
            std::rethrow_exception(failure);

    for (const CFrameStatistics& statistics : perWorker)
        rendering.statistics += statistics;
    return rendering;
}

CRendering renderOffscreen(const CCamera& camera, CRayTracer* tracer, int width, int height, int threads,
                           CPixelCounting counting, std::atomic<int>* rowsDone)
{
    return renderBand(camera, tracer, CBand::wholeFrame(width, height), threads, counting, rowsDone);
}

bool addBand(CRendering& frame, const CRendering& band)
{
    const CBand& b = band.band;
    if (b.width != frame.image.width || b.height != frame.image.height || b.firstRow < 0 || b.endRow > b.height ||
        b.rows() < 0 || band.image.width != b.width || band.image.height != b.rows())
        return false;
    // A frame that keeps counts takes only bands that kept theirs.
    const bool counts = !frame.counts.empty();
    if (counts && (band.counts.width != b.width || band.counts.height != b.rows() || frame.counts.width != b.width ||
                   frame.counts.height != b.height))
        return false;

    // The band's top row, endRow - 1, is the frame's row height - endRow from the top.
    const std::size_t topOffset = std::size_t(b.height - b.endRow) * std::size_t(b.width);
    const std::size_t pixels = std::size_t(b.rows()) * std::size_t(b.width);
    if (pixels > 0) {
        std::memcpy(frame.image.rgb.data() + topOffset * 3, band.image.rgb.data(), pixels * 3);
        if (counts) {
            const auto from = band.counts.vectors();
            const auto to = frame.counts.vectors();
            for (std::size_t v = 0; v < from.size(); ++v)
                std::copy_n(from[v]->begin(), pixels, to[v]->begin() + topOffset);
        }
    }
    frame.statistics += band.statistics;
    return true;
}
