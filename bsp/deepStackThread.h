#pragma once

#include <cstddef>
#include <exception>
#include <functional>

#include <pthread.h>

// A thread whose stack holds the deepest tree build and walk (maxBuildDepth
// levels, with room for sanitizer frames) whatever the process's stack limit,
// so that a small `ulimit -s` cannot end a deep build or walk with a crash.
class CDeepStackThread {
public:
    static constexpr std::size_t stackBytes = std::size_t(8) << 20;

    // A stack of bytes instead, for work known to need less: smaller stacks
    // start faster, as the system keeps a few freed ones for reuse.
    explicit CDeepStackThread(std::size_t bytes = stackBytes) : size(bytes) {}
    ~CDeepStackThread();
    CDeepStackThread(const CDeepStackThread&) = delete;
    CDeepStackThread& operator=(const CDeepStackThread&) = delete;

    // Starts work on the new thread; false, with nothing started, when the
    // system refuses a thread (a process or address-space limit). What work
    // throws is kept and raised by join.
    bool start(std::function<void()> work);

    // Waits for the thread (if it was started), then raises what its work threw.
    void join();

private:
    static void* run(void* self);

    std::size_t size;
    std::function<void()> work;
    std::exception_ptr failure;
    pthread_t thread{};
    bool running = false;
};

// Runs work on a deep-stack thread and waits for it, or on the calling thread
// when the system refuses one; raises what work threw.
void runOnDeepStack(const std::function<void()>& work);
