#pragma once

#include <atomic>
#include <chrono>

// Tells, between rows of a long frame, whether the X server has gone away:
// the GUI toolkit notices only when the frame is done, and a frame may take
// hours. Looks at the connection at most every checkInterval, from any
// thread, without reading anything the toolkit has yet to read.
class CDisplayWatch {
public:
    static constexpr std::chrono::milliseconds checkInterval{200};

    // Watches the connection of the current GL context.
    CDisplayWatch();

    // Whether the connection has ended; once it has, always true.
    bool lost();

    // From now on a failing connection ends the process at once with status
    // 1 and without the toolkit's own report: for when the loss has been
    // reported and the process is ending.
    static void endQuietlyOnFailure();

private:
    int fd;
    std::atomic<long long> nextCheck{0};  // steady-clock nanoseconds
    std::atomic<bool> gone{false};
};
