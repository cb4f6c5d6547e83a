#include "display/keptWorkers.h"

#include <algorithm>
#include <new>
#include <thread>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "bsp/deepStackThread.h"

namespace {

constexpr std::uint64_t runStep = std::uint64_t(1) << 16;  // the slots a run uses lie below it
constexpr int mostSlots = int(runStep) - 1;

// A pause in a spin, for the other thread of the core.
inline void relax()
{
#if defined(__SSE2__)
    _mm_pause();
#endif
}

using CClock = std::chrono::steady_clock;

// Spins until done() holds or the clock passes giveUp; gives done(). Now and
// then the thread offers its core to whatever else waits for it: on a shared
// machine a thread that only spins loses its turn to other programs' threads
// when it has work again.
template <class Done>
bool spinUntil(CClock::time_point giveUp, Done done)
{
    for (int spins = 1;; ++spins) {
        if (done())
            return true;
        relax();
        if (spins % 256 == 0) {
            if (CClock::now() > giveUp)
                return done();
            std::this_thread::yield();
        }
    }
}

}  // namespace

// A kept thread and what wakes it when it sleeps. The thread reads its own
// slot only; it reads others' (to wake them) only during a run, while no slot
// is added.
struct CKeptWorkers::CSlot {
    std::mutex guard;
    std::condition_variable wakeUp;
    bool sleeping = false;  // guarded by guard
    std::unique_ptr<CDeepStackThread> thread;
};

CKeptWorkers::CKeptWorkers(std::size_t bytes, int mostThreads)
    : stackBytes(bytes), most(std::min(mostThreads, mostSlots))
{
}

CKeptWorkers::~CKeptWorkers()
{
    closing.store(true);
    runs.fetch_add(runStep, std::memory_order_release);
    for (std::size_t s = 0; s < slots.size(); ++s)
        wake(int(s));
    for (const std::unique_ptr<CSlot>& slot : slots)
        slot->thread->join();
}

int CKeptWorkers::run(int workers, const std::function<void(int)>& work, bool callerJoins)
{
    const std::unique_lock<std::mutex> use(inUse, std::try_to_lock);
    const int caller = callerJoins ? 1 : 0;
    if (!use.owns_lock() || workers < 1 || workers - caller > most)
        return 0;
    grow(workers - caller);
    const int threads = std::min(workers - caller, int(slots.size()));
    if (threads + caller == 0)
        return 0;

    job = &work;
    firstWork = caller;
    failure = nullptr;
    unfinished.store(threads, std::memory_order_relaxed);
    if (threads > 0) {
        const std::uint64_t started = runs.load(std::memory_order_relaxed) / runStep + 1;
        runs.store(started * runStep + std::uint64_t(threads), std::memory_order_release);
        // Each woken thread wakes two more, so the last starts after a few
        // wake-ups in turn rather than after all of them.
        wake(0);
    }
    if (callerJoins) {
        try {
            work(0);
        } catch (...) {
            const std::lock_guard<std::mutex> lock(doneGuard);
            if (!failure)
                failure = std::current_exception();
        }
    }
    const auto allDone = [this] { return unfinished.load(std::memory_order_acquire) == 0; };
    if (!spinUntil(CClock::now() + spinTime, allDone)) {
        std::unique_lock<std::mutex> lock(doneGuard);
        done.wait(lock, allDone);
    }
    const std::lock_guard<std::mutex> lock(doneGuard);
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    return threads + caller;
}

void CKeptWorkers::grow(int threads)
{
    try {
        while (int(slots.size()) < threads) {
            // Room for the slot first: once its thread runs, keeping it must not fail.
            slots.reserve(slots.size() + 1);
            auto slot = std::make_unique<CSlot>();
            slot->thread = std::make_unique<CDeepStackThread>(stackBytes);
            CSlot* const kept = slot.get();
            const int index = int(slots.size());
            const std::uint64_t seen = runs.load(std::memory_order_relaxed);
            if (!kept->thread->start([this, kept, index, seen] { serve(*kept, index, seen); }))
                return;
            slots.push_back(std::move(slot));
        }
    } catch (const std::bad_alloc&) {
        // For a slot or a thread's state: run with the threads there are.
    }
}

void CKeptWorkers::wake(int index)
{
    CSlot& slot = *slots[std::size_t(index)];
    bool sleeping;
    {
        const std::lock_guard<std::mutex> lock(slot.guard);
        sleeping = slot.sleeping;
    }
    if (sleeping)
        slot.wakeUp.notify_one();
}

void CKeptWorkers::serve(CSlot& slot, int index, std::uint64_t seen)
{
    const auto announced = [this, &seen] { return runs.load(std::memory_order_acquire) != seen; };
    // Spinning time is counted from the thread's last work: runs it takes no
    // part in do not keep it spinning.
    CClock::time_point lastWork = CClock::now();
    for (;;) {
        if (!spinUntil(lastWork + spinTime, announced)) {
            std::unique_lock<std::mutex> lock(slot.guard);
            slot.sleeping = true;
            slot.wakeUp.wait(lock, announced);
            slot.sleeping = false;
        }
        seen = runs.load(std::memory_order_acquire);
        if (closing.load())
            return;
        const int threads = int(seen % runStep);
        if (index >= threads)
            continue;
        for (int next = 2 * index + 1; next <= 2 * index + 2 && next < threads; ++next)
            wake(next);
        std::exception_ptr failed;
        try {
            (*job)(firstWork + index);
        } catch (...) {
            failed = std::current_exception();
        }
        lastWork = CClock::now();
        finish(failed);
    }
}

void CKeptWorkers::finish(const std::exception_ptr& failed)
{
    if (failed) {
        const std::lock_guard<std::mutex> lock(doneGuard);
        if (!failure)
            failure = failed;
    }
    if (unfinished.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        const std::lock_guard<std::mutex> lock(doneGuard);
        done.notify_one();
    }
}
