#include "display/keptWorkers.h"

#include <algorithm>
#include <new>
#include <utility>

#include "bsp/deepStackThread.h"

// A kept thread and what wakes it. The thread reads its own slot only; it
// reads others' (to wake them) only during a run, while no slot is added.
struct CKeptWorkers::CSlot {
    std::mutex guard;
    std::condition_variable wakeUp;
    bool go = false;     // a run wants this thread
    bool close = false;  // the workers are being ended
    std::unique_ptr<CDeepStackThread> thread;
};

CKeptWorkers::CKeptWorkers(std::size_t bytes, int mostThreads) : stackBytes(bytes), most(mostThreads) {}

CKeptWorkers::~CKeptWorkers()
{
    for (const std::unique_ptr<CSlot>& slot : slots) {
        {
            const std::lock_guard<std::mutex> lock(slot->guard);
            slot->close = true;
        }
        slot->wakeUp.notify_one();
    }
    for (const std::unique_ptr<CSlot>& slot : slots)
        slot->thread->join();
}

int CKeptWorkers::run(int workers, const std::function<void(int)>& work)
{
    const std::unique_lock<std::mutex> use(inUse, std::try_to_lock);
    if (!use.owns_lock() || workers > most)
        return 0;
    grow(workers);
    const int count = std::min(workers, int(slots.size()));
    if (count <= 0)
        return 0;

    job = &work;
    woken = count;
    {
        const std::lock_guard<std::mutex> lock(doneGuard);
        unfinished = count;
    }
    wake(0);
    std::unique_lock<std::mutex> lock(doneGuard);
    done.wait(lock, [this] { return unfinished == 0; });
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
    return count;
}

void CKeptWorkers::grow(int workers)
{
    try {
        while (int(slots.size()) < workers) {
            // Room for the slot first: once its thread runs, keeping it must not fail.
            slots.reserve(slots.size() + 1);
            auto slot = std::make_unique<CSlot>();
            slot->thread = std::make_unique<CDeepStackThread>(stackBytes);
            CSlot* const kept = slot.get();
            const int index = int(slots.size());
            if (!kept->thread->start([this, kept, index] { serve(*kept, index); }))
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
    {
        const std::lock_guard<std::mutex> lock(slot.guard);
        slot.go = true;
    }
    slot.wakeUp.notify_one();
}

void CKeptWorkers::serve(CSlot& slot, int index)
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(slot.guard);
            slot.wakeUp.wait(lock, [&slot] { return slot.go || slot.close; });
            if (slot.close)
                return;
            slot.go = false;
        }
        // Each woken thread wakes two more, so the last starts after a few
        // wake-ups in turn rather than after all of them.
        for (int next = 2 * index + 1; next <= 2 * index + 2 && next < woken; ++next)
            wake(next);
        std::exception_ptr failed;
        try {
            (*job)(index);
        } catch (...) {
            failed = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(doneGuard);
        if (failed && !failure)
            failure = failed;
        if (--unfinished == 0)
            done.notify_one();
    }
}
