#include "bsp/usableThreads.h"

#include <sched.h>

#include <gtest/gtest.h>

#include "support/ownCpus.h"

#include <vector>

namespace {

// The default thread count of both programs follows the CPU affinity, as
// taskset or a cpuset sets it, not the machine's count.
TEST(UsableThreadsTest, CountsTheCpusTheThreadMayRunOn)
{
    cpu_set_t own;
    ASSERT_EQ(sched_getaffinity(0, sizeof own, &own), 0);  // put back at the end
    const std::vector<int> cpus = ownCpus();
    ASSERT_FALSE(cpus.empty());
    EXPECT_EQ(usableThreads(), int(cpus.size()));
    for (const std::size_t count : {std::size_t(1), std::size_t(2)}) {
        if (count > cpus.size())
            continue;
        cpu_set_t fewer;
        CPU_ZERO(&fewer);
        for (std::size_t i = 0; i < count; ++i)
            CPU_SET(cpus[i], &fewer);
        ASSERT_EQ(sched_setaffinity(0, sizeof fewer, &fewer), 0);
        EXPECT_EQ(usableThreads(), int(count));
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof own, &own), 0);
}

}  // namespace
