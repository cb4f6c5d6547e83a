#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A pool of threads for a frame's rows as OpenMP or TBB keeps one: the calling
// thread takes part, at most 255 threads in all, and between frames the others spin for a while on the
// next frame before they go to sleep, so that back-to-back frames start at
// once. For the benchmarks' Embree frames; one caller at a time.
class CSpinningWorkers {
public:
    // Up to `most` threads in a run; the pool's are made as a run first needs them.
    explicit CSpinningWorkers(int most);
    ~CSpinningWorkers();
    CSpinningWorkers(const CSpinningWorkers&) = delete;
    CSpinningWorkers& operator=(const CSpinningWorkers&) = delete;

    // Runs work(0) on the calling thread and work(1) to work(threads - 1) on
    // the pool's, all at once, and waits for them; threads is cut to most.
    void run(int threads, const std::function<void(int)>& work);

private:
    void serve(int index);

    const int most;
    std::vector<std::thread> threads;
    const std::function<void(int)>* job = nullptr;
    // The runs started so far times 256, plus the last run's threads (the
    // caller's included), read together so that a thread late for one run
    // never takes its number of threads for the next one's.
    std::atomic<std::uint64_t> runs{0};
    std::atomic<int> unfinished{0};  // the pool's threads still in the run's work
    std::atomic<bool> stopping{false};
    std::mutex sleep;
    std::condition_variable wakeUp;
    int sleepers = 0;  // guarded by sleep
};
