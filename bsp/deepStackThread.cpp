/*
 * Runs work on a pthread with a chosen stack size and carries an exception from it back to the
 * thread that joins.
 */
#include "bsp/deepStackThread.h"

#include <utility>

CDeepStackThread::~CDeepStackThread()
{
    if (running)
        pthread_join(thread, nullptr);
}

bool CDeepStackThread::start(std::function<void()> threadWork)
{
    work = std::move(threadWork);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return false;
    const bool sized = pthread_attr_setstacksize(&attributes, size) == 0;
    // The new thread works through this pointer, so the object must stay alive until the thread is
    // joined.
    running = sized && pthread_create(&thread, &attributes, &CDeepStackThread::run, this) == 0;
    pthread_attr_destroy(&attributes);
    return running;
}

void CDeepStackThread::join()
{
    if (running) {
        pthread_join(thread, nullptr);
        running = false;
    }
    // Read only after the thread has ended, so it needs no lock; cleared as it is raised, so a
    // second join does not throw it again.
    if (failure)
        std::rethrow_exception(std::exchange(failure, nullptr));
}

void* CDeepStackThread::run(void* self)
{
    auto* me = static_cast<CDeepStackThread*>(self);
    try {
        me->work();
    } catch (...) {
        me->failure = std::current_exception();
    }
    return nullptr;
}

void runOnDeepStack(const std::function<void()>& work)
{
    CDeepStackThread thread;
    if (!thread.start(work)) {
        work();
        return;
    }
    thread.join();
}
