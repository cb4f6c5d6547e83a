/*
 * Worker threads share one counter and draw task numbers from it until it reaches count, so a slow
 * task holds up only its own thread. The first exception is kept under the mutex and rethrown in
 * the caller after the joins.
 */
#include "bsp/parallelTasks.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

#include "bsp/deepStackThread.h"

void runTasks(int count, int threads, const std::function<void(int)>& task)
{
    std::atomic<int> next{0};
    std::mutex failureMutex;
    std::exception_ptr failure;
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            try {
                task(i);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure)
                    failure = std::current_exception();
                // Later draws then get count or more and end their loops; tasks already running
                // still finish.
                next = count;
            }
        }
    };
    const int wanted = std::max(1, std::min(threads, count));
    std::vector<std::unique_ptr<CDeepStackThread>> workers;
    workers.reserve(std::size_t(wanted));
    for (int i = 0; i < wanted; ++i) {
        workers.push_back(std::make_unique<CDeepStackThread>());
        // The workers already started draw the remaining tasks; with none, the caller runs them
        // all below.
        if (!workers.back()->start(work)) {
            workers.pop_back();
            break;
        }
    }
    if (workers.empty())
        work();
    for (const std::unique_ptr<CDeepStackThread>& worker : workers)
        worker->join();
    if (failure)
        std::rethrow_exception(failure);
}
