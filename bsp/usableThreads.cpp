#include "bsp/usableThreads.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <thread>

int usableThreads()
{
    // The set grows until it holds the kernel's mask (machines of more than 1024 threads).
    for (int cpus = 1024; cpus <= (1 << 20); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr)
            break;
        const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
        CPU_ZERO_S(bytes, set);
        const bool read = sched_getaffinity(0, bytes, set) == 0;
        const int count = read ? CPU_COUNT_S(bytes, set) : 0;
        CPU_FREE(set);
        if (read)
            return std::max(1, count);
        if (errno != EINVAL)
            break;
    }
    return int(std::max(1u, std::thread::hardware_concurrency()));
}
