#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CDeepStackThread;

// Threads kept from one frame to the next, each with a stack of the same
// size: a frame's workers then start by being woken instead of being made,
// which on many cores takes a noticeable part of a short frame. One caller
// uses them at a time, and at most `most` threads are kept.
class CKeptWorkers {
public:
    CKeptWorkers(std::size_t stackBytes, int most);
    ~CKeptWorkers();
    CKeptWorkers(const CKeptWorkers&) = delete;
    CKeptWorkers& operator=(const CKeptWorkers&) = delete;

    // Runs work(0) to work(n - 1) at once, each on a kept thread of its own,
    // and waits for them all; n is `workers`, or fewer when the system gives
    // no more threads. Returns n: 0, with nothing run, when another caller is
    // using the threads, more are asked for than are kept, or none could be
    // made. Raises the first failure of a work once all have ended.
    int run(int workers, const std::function<void(int)>& work);

private:
    struct CSlot;

    void grow(int workers);
    void wake(int index);
    void serve(CSlot& slot, int index);

    const std::size_t stackBytes;
    const int most;
    std::mutex inUse;
    std::vector<std::unique_ptr<CSlot>> slots;

    // The run under way: its work and the threads it wakes, set before the
    // first is woken; then, guarded by doneGuard, those not done and the
    // first failure.
    const std::function<void(int)>* job = nullptr;
    int woken = 0;
    std::mutex doneGuard;
    std::condition_variable done;
    int unfinished = 0;
    std::exception_ptr failure;
};
