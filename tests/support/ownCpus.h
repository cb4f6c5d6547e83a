#pragma once

#include <sched.h>

#include <vector>

// The CPUs the calling thread may run on, by number; empty when the affinity
// cannot be read.
inline std::vector<int> ownCpus()
{
    cpu_set_t own;
    std::vector<int> cpus;
    if (sched_getaffinity(0, sizeof own, &own) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &own))
            cpus.push_back(cpu);
    return cpus;
}
