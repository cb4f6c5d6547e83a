#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>

#include "display/offscreenRenderer.h"

class CSettingRenderer;

// A thread of the coordinating process that traces bands as the other ranks
// do, so that the coordinator's own cores work too. One band at a time is
// posted to it; the coordinator polls for the result.
class CLocalBandWorker {
public:
    explicit CLocalBandWorker(int threads);
    ~CLocalBandWorker();
    CLocalBandWorker(const CLocalBandWorker&) = delete;
    CLocalBandWorker& operator=(const CLocalBandWorker&) = delete;

    // Starts tracing band with renderer, which stays valid until the result is
    // taken; rowsDone, when given, counts its finished rows.
    void post(const CSettingRenderer* renderer, const CBand& band, CPixelCounting counting,
              std::atomic<int>* rowsDone);

    // The finished band, if there is one; rethrows what tracing it threw.
    std::optional<CRendering> takeResult();

    // Waits for the band in hand, drops its result and ends the thread.
    void stop();

private:
    void run();

    const int threads;
    std::mutex mutex;
    std::condition_variable changed;
    const CSettingRenderer* renderer = nullptr;
    std::atomic<int>* rowsDone = nullptr;
    std::optional<CBand> posted;
    CPixelCounting postedCounting = CPixelCounting::off;
    std::optional<CRendering> result;
    std::exception_ptr failure;
    bool stopping = false;
    std::thread thread;
};
