/*
 * Runs one thread that sleeps until a band is posted, traces it and leaves either a rendering or
 * an exception for takeResult to collect. One mutex guards the hand-over in both directions, and
 * the condition variable wakes the thread for a band or for stopping.
 */
#include "batch/ranks/localBandWorker.h"

#include "batch/run/settingRenderer.h"

// The thread member is declared last, so the mutex and the flags exist before run starts using
// them.
CLocalBandWorker::CLocalBandWorker(int workerThreads) : threads(workerThreads), thread(&CLocalBandWorker::run, this)
{
}

CLocalBandWorker::~CLocalBandWorker() { stop(); }

void CLocalBandWorker::post(const CSettingRenderer* bandRenderer, const CBand& band, CPixelCounting counting,
                            std::atomic<int>* bandRowsDone)
{
    std::lock_guard<std::mutex> lock(mutex);
    renderer = bandRenderer;
    rowsDone = bandRowsDone;
    posted = band;
    postedCounting = counting;
    changed.notify_all();
}

std::optional<CRendering> CLocalBandWorker::takeResult()
{
    std::lock_guard<std::mutex> lock(mutex);
    if (failure) {
        std::exception_ptr thrown = failure;
        failure = nullptr;
        std::rethrow_exception(thrown);
    }
    if (!result)
        return std::nullopt;
    // Moving from an optional leaves it engaged, so without the reset the next poll would return
    // an emptied rendering.
    std::optional<CRendering> taken = std::move(result);
    result.reset();
    return taken;
}

void CLocalBandWorker::stop()
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
        changed.notify_all();
    }
    // False once joined, so the destructor may follow an explicit stop.
    if (thread.joinable())
        thread.join();
}

void CLocalBandWorker::run()
{
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
        changed.wait(lock, [this] { return stopping || posted.has_value(); });
        if (!posted)
            return;  // stopping, and nothing in hand
        const CBand band = *posted;
        const CPixelCounting counting = postedCounting;
        posted.reset();
        const CSettingRenderer* bandRenderer = renderer;
        std::atomic<int>* bandRowsDone = rowsDone;
        // Tracing runs unlocked, so polls return at once meanwhile.
        lock.unlock();
        std::optional<CRendering> rendering;
        std::exception_ptr thrown;
        try {
            rendering = bandRenderer->renderBand(band, threads, counting, bandRowsDone);
        } catch (...) {
            thrown = std::current_exception();
        }
        lock.lock();
        result = std::move(rendering);
        failure = thrown;
        if (stopping)
            return;
    }
}
