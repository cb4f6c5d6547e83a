#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

// Ends the test program with a message, and a failing status, when the scope
// it guards has not ended within its time: a test whose threads wait for each
// other for ever fails at once instead of at the runner's time-out.
class CHangWatch {
public:
    explicit CHangWatch(std::chrono::seconds limit);
    ~CHangWatch();
    CHangWatch(const CHangWatch&) = delete;
    CHangWatch& operator=(const CHangWatch&) = delete;

private:
    std::mutex guard;
    std::condition_variable ended;
    bool done = false;
    std::thread watcher;
};
