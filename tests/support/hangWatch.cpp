/*
 * A watcher thread sleeps on a condition variable until the destructor sets done or the limit
 * passes, and in the latter case ends the whole process.
 */
#include "support/hangWatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

CHangWatch::CHangWatch(std::chrono::seconds limit)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test != nullptr ? std::string(test->test_suite_name()) + "." + test->name() : "the test";
    watcher = std::thread([this, limit, name] {
        std::unique_lock<std::mutex> lock(guard);
        // The predicate also covers a done set before this wait began, whose notification nobody
        // received.
        if (ended.wait_for(lock, limit, [this] { return done; }))
            return;
        std::fprintf(stderr, "%s has not ended within %lld s: it hangs\n", name.c_str(),
                     static_cast<long long>(limit.count()));
        std::fflush(stderr);
        // Runs no destructors or exit handlers, which could block on the hung threads.
        std::_Exit(EXIT_FAILURE);
    });
}

CHangWatch::~CHangWatch()
{
    {
        const std::lock_guard<std::mutex> lock(guard);
        done = true;
    }
    ended.notify_one();
    watcher.join();
}
