#include "display/keptWorkers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "bsp/failingAllocation.h"
#include "support/hangWatch.h"
#include "support/threadId.h"

namespace {

constexpr std::size_t stackBytes = std::size_t(1) << 20;
constexpr int mostThreads = 16;

// A run that never ends fails the test within a minute.
class KeptWorkersTest : public testing::Test {
    CHangWatch watch{std::chrono::seconds(60)};
};

// The system's id of the thread each work ran on, by the work's index; 0 for
// a work that did not run, -1 for one that ran twice.
std::vector<pid_t> threadsOfRun(CKeptWorkers& workers, int count, bool callerJoins = false)
{
    std::vector<pid_t> threads(std::size_t(std::max(count, 0)), 0);
    std::mutex guard;
    const int ran = workers.run(
        count,
        [&](int index) {
            const std::lock_guard<std::mutex> lock(guard);
            pid_t& seen = threads.at(std::size_t(index));
            seen = seen == 0 ? threadId() : -1;
        },
        callerJoins);
    EXPECT_EQ(ran, count);
    return threads;
}

// Each work runs once, on a thread of its own, and all of them at once: none
// ends before the last has started. Work 0 runs on the caller's thread when it
// joins, and no work does when it does not.
TEST_F(KeptWorkersTest, RunsEachWorkOnceOnAThreadOfItsOwnAllAtOnce)
{
    for (const bool callerJoins : {false, true})
        for (const int count : {1, 2, 3, 6, 7, 15, mostThreads}) {
            SCOPED_TRACE(testing::Message() << count << " works" << (callerJoins ? ", the caller joining" : ""));
            CKeptWorkers workers(stackBytes, mostThreads);
            std::mutex guard;
            std::condition_variable allThere;
            int arrived = 0, metTheOthers = 0;
            std::vector<pid_t> threads(std::size_t(count), 0);
            const int ran = workers.run(
                count,
                [&](int index) {
                    std::unique_lock<std::mutex> lock(guard);
                    threads.at(std::size_t(index)) = threadId();
                    if (++arrived == count)
                        allThere.notify_all();
                    metTheOthers +=
                        allThere.wait_for(lock, std::chrono::seconds(20), [&] { return arrived == count; });
                },
                callerJoins);
            EXPECT_EQ(ran, count);
            EXPECT_EQ(metTheOthers, count);
            const std::set<pid_t> distinct(threads.begin(), threads.end());
            EXPECT_EQ(int(distinct.size()), count);
            EXPECT_EQ(distinct.count(0), 0u);
            EXPECT_EQ(distinct.count(threadId()), callerJoins ? 1u : 0u);
            EXPECT_EQ(threads[0] == threadId(), callerJoins);
        }
}

// A run uses the threads of the runs before it, each work index on the same
// thread, and adds threads only when it asks for more.
TEST_F(KeptWorkersTest, KeepsItsThreadsFromRunToRun)
{
    CKeptWorkers workers(stackBytes, mostThreads);
    const std::vector<pid_t> first = threadsOfRun(workers, 3);
    EXPECT_EQ(threadsOfRun(workers, 3), first);
    const std::vector<pid_t> more = threadsOfRun(workers, 6);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), more.begin()));
    EXPECT_EQ(std::set<pid_t>(more.begin(), more.end()).size(), 6u);
    const std::vector<pid_t> fewer = threadsOfRun(workers, 2);
    EXPECT_TRUE(std::equal(fewer.begin(), fewer.end(), first.begin()));
    // With the caller first, work k + 1 takes the thread of work k.
    const std::vector<pid_t> joined = threadsOfRun(workers, 4, true);
    EXPECT_EQ(joined[0], threadId());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), joined.begin() + 1));
}

// Threads that have spun past spinTime and gone to sleep are woken by the
// next run, and a caller whose works outlast the spin sleeps until they end.
TEST_F(KeptWorkersTest, ServesRunsAfterItsThreadsHaveGoneToSleep)
{
    for (const bool callerJoins : {false, true}) {
        SCOPED_TRACE(callerJoins ? "the caller joining" : "the caller waiting");
        CKeptWorkers workers(stackBytes, mostThreads);
        const std::vector<pid_t> first = threadsOfRun(workers, 5, callerJoins);
        std::this_thread::sleep_for(3 * CKeptWorkers::spinTime);
        EXPECT_EQ(threadsOfRun(workers, 5, callerJoins), first);
        std::atomic<int> ended{0};
        EXPECT_EQ(workers.run(
                      5,
                      [&ended](int index) {
                          if (index > 0)
                              std::this_thread::sleep_for(3 * CKeptWorkers::spinTime);
                          ++ended;
                      },
                      callerJoins),
                  5);
        EXPECT_EQ(ended.load(), 5);
    }
}

// Nothing runs, and the caller is told so, when more threads are asked for
// than are kept, none at all, or while another run is using the threads.
TEST_F(KeptWorkersTest, RunsNothingWhereItCannotServe)
{
    CKeptWorkers workers(stackBytes, 4);
    std::atomic<int> runs{0};
    const auto counting = [&runs](int) { ++runs; };
    EXPECT_EQ(workers.run(5, counting), 0);
    EXPECT_EQ(workers.run(0, counting), 0);
    EXPECT_EQ(runs.load(), 0);

    std::atomic<int> nested{-1};
    EXPECT_EQ(workers.run(2, [&](int index) {
        if (index == 1)
            nested = workers.run(1, counting);
    }),
              2);
    EXPECT_EQ(nested.load(), 0);
    EXPECT_EQ(runs.load(), 0);
    EXPECT_EQ(workers.run(4, counting), 4);
    EXPECT_EQ(runs.load(), 4);

    // A joining caller needs a kept thread less.
    EXPECT_EQ(workers.run(6, counting, true), 0);
    EXPECT_EQ(workers.run(0, counting, true), 0);
    EXPECT_EQ(runs.load(), 4);
    EXPECT_EQ(workers.run(5, counting, true), 5);
    EXPECT_EQ(runs.load(), 9);
}

// Where the system gives no thread (here: a stack larger than the address
// space it could be placed in), nothing runs and the caller hears so.
TEST_F(KeptWorkersTest, RunsNothingWhenNoThreadCanBeMade)
{
    CKeptWorkers workers(std::size_t(1) << 47, 4);
    std::atomic<int> runs{0};
    EXPECT_EQ(workers.run(3, [&runs](int) { ++runs; }), 0);
    EXPECT_EQ(runs.load(), 0);
    // A joining caller runs its own work alone.
    EXPECT_EQ(workers.run(3, [&runs](int index) { runs += index + 1; }, true), 1);
    EXPECT_EQ(runs.load(), 1);
}

// Memory that runs out while threads are being made, at whichever allocation,
// leaves the run to the threads made before it, each work of theirs run once;
// the next run makes the rest.
TEST_F(KeptWorkersTest, RunsOnTheThreadsItHasWhenMemoryRunsOutMakingMore)
{
    struct CGrowth {
        int kept;   // threads made by an earlier run
        int asked;  // by the run that runs out of memory
    };
    for (const CGrowth growth : {CGrowth{0, 4}, CGrowth{2, 5}}) {
        bool fewer = false, all = false;
        for (long long failing = 0; failing < 100 && !all; ++failing) {
            SCOPED_TRACE(testing::Message() << growth.kept << " kept, " << growth.asked << " asked, allocation "
                                            << failing << " fails");
            CKeptWorkers workers(stackBytes, mostThreads);
            if (growth.kept > 0)
                threadsOfRun(workers, growth.kept);
            std::vector<int> runs(std::size_t(growth.asked), 0);
            std::mutex guard;
            const std::function<void(int)> counting = [&](int index) {
                const std::lock_guard<std::mutex> lock(guard);
                ++runs.at(std::size_t(index));
            };
            failAllocation(failing);
            const int ran = workers.run(growth.asked, counting);
            const bool failed = allocationsLeft() < 0;
            failAllocation(-1);
            all = !failed;
            EXPECT_EQ(ran == growth.asked, all);
            EXPECT_GE(ran, growth.kept);
            fewer = fewer || (ran > growth.kept && ran < growth.asked);
            for (int index = 0; index < growth.asked; ++index)
                EXPECT_EQ(runs[std::size_t(index)], index < ran ? 1 : 0) << "work " << index;
            threadsOfRun(workers, growth.asked);
        }
        EXPECT_TRUE(all) << "no run without a failure";
        EXPECT_TRUE(fewer) << "no run on some of the threads asked for";
    }
}

// A work that throws ends the run with its error once the others are done,
// and the threads serve the next run as before: a kept thread's work, or the
// joining caller's own.
TEST_F(KeptWorkersTest, RaisesAFailureOnceAllWorksHaveEnded)
{
    for (const bool callerJoins : {false, true}) {
        SCOPED_TRACE(callerJoins ? "the caller's work fails" : "a kept thread's work fails");
        const int failing = callerJoins ? 0 : 2;
        CKeptWorkers workers(stackBytes, mostThreads);
        const std::vector<pid_t> before = threadsOfRun(workers, 5, callerJoins);
        std::atomic<int> finished{0};
        try {
            workers.run(
                5,
                [&finished, failing](int index) {
                    if (index == failing)
                        throw std::runtime_error("work failed");
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    ++finished;
                },
                callerJoins);
            ADD_FAILURE() << "no failure raised";
        } catch (const std::runtime_error& failure) {
            EXPECT_STREQ(failure.what(), "work failed");
        }
        EXPECT_EQ(finished.load(), 4);
        EXPECT_EQ(threadsOfRun(workers, 5, callerJoins), before);
    }
}

}  // namespace
