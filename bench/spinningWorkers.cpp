#include "bench/spinningWorkers.h"

#include <algorithm>
#include <chrono>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// How long a thread spins on the next run before it sleeps: the gap between
// two frames of a benchmark is a few microseconds.
constexpr std::chrono::microseconds spinTime(2000);

inline void relax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

}  // namespace

CSpinningWorkers::CSpinningWorkers(int mostThreads) : most(std::clamp(mostThreads, 1, 255)) {}

CSpinningWorkers::~CSpinningWorkers()
{
    {
        std::lock_guard<std::mutex> lock(sleep);
        stopping.store(true);
        runs.fetch_add(256, std::memory_order_release);
    }
    wakeUp.notify_all();
    for (std::thread& thread : threads)
        thread.join();
}

void CSpinningWorkers::serve(int index)
{
    std::uint64_t seen = 0;
    for (;;) {
        // Spin on the next run, looking at the clock now and then, then sleep.
        const auto giveUp = std::chrono::steady_clock::now() + spinTime;
        for (int spins = 0; runs.load(std::memory_order_acquire) == seen; ++spins) {
            relax();
            if (spins % 256 == 255 && std::chrono::steady_clock::now() > giveUp) {
                std::unique_lock<std::mutex> lock(sleep);
                ++sleepers;
                wakeUp.wait(lock, [&] { return runs.load(std::memory_order_acquire) != seen; });
                --sleepers;
                break;
            }
        }
        seen = runs.load(std::memory_order_acquire);
        if (stopping.load())
            return;
        if (index < int(seen % 256)) {
            (*job)(index);
            unfinished.fetch_sub(1, std::memory_order_acq_rel);
        }
    }
}

void CSpinningWorkers::run(int count, const std::function<void(int)>& work)
{
    count = std::clamp(count, 1, most);
    if (count == 1) {
        work(0);
        return;
    }
    // Only as many threads as runs have asked for, so that none spins idle.
    while (int(threads.size()) < count - 1) {
        const int index = int(threads.size()) + 1;
        threads.emplace_back([this, index] { serve(index); });
    }
    job = &work;
    unfinished.store(count - 1, std::memory_order_relaxed);
    const std::uint64_t started = runs.load(std::memory_order_relaxed) / 256 + 1;
    runs.store(started * 256 + std::uint64_t(count), std::memory_order_release);
    {
        std::lock_guard<std::mutex> lock(sleep);
        if (sleepers > 0)
            wakeUp.notify_all();
    }
    work(0);
    while (unfinished.load(std::memory_order_acquire) > 0)
        relax();
}
