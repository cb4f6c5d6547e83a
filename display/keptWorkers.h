#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDeepStackThread;

// Threads kept from one frame to the next, each with a stack of the same
// size: a frame's workers then start by being woken instead of being made,
// which on many cores takes a noticeable part of a short frame. After a run
// each thread spins on the next one for spinTime before it sleeps, so that
// back-to-back frames start at once. One caller uses them at a time, and at
// most `most` threads are kept.
class CKeptWorkers {
public:
    static constexpr std::chrono::microseconds spinTime{200};

    CKeptWorkers(std::size_t stackBytes, int most);
    ~CKeptWorkers();
    CKeptWorkers(const CKeptWorkers&) = delete;
    CKeptWorkers& operator=(const CKeptWorkers&) = delete;

    // Runs work(0) to work(n - 1) at once and waits for them all: each on a
    // kept thread of its own, or, when the caller joins, work(0) on the
    // calling thread and each of the others on a kept thread of its own. n is
    // `workers`, or fewer when the system gives no more threads. Returns n: 0,
    // with nothing run, when another caller is using the threads, more kept
    // threads are asked for than are kept, or the run needs threads and none
    // could be made. Raises the first failure of a work once all have ended.
    int run(int workers, const std::function<void(int)>& work, bool callerJoins = false);

private:
    struct CSlot;

    void grow(int threads);
    void wake(int slot);
    void serve(CSlot& slot, int index, std::uint64_t seen);
    void finish(const std::exception_ptr& failed);

    const std::size_t stackBytes;
    const int most;
    std::mutex inUse;
    std::vector<std::unique_ptr<CSlot>> slots;

    // The run under way: its work and the work index of the first slot's
    // thread, set before the run is announced in runs.
    const std::function<void(int)>* job = nullptr;
    int firstWork = 0;
    // The runs announced so far times 2^16, plus the slots the last one uses,
    // read together so that a thread late for one run never takes the number
    // of slots for the next one's.
    std::atomic<std::uint64_t> runs{0};
    std::atomic<bool> closing{false};
    std::atomic<int> unfinished{0};  // the run's works not yet done
    // Guards failure and the caller's sleep on done.
    std::mutex doneGuard;
    std::condition_variable done;
    std::exception_ptr failure;
};
