#include "output/interruptCleanup.h"

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <mutex>

sigset_t stopSignals()
{
    // Faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) belong to the thread that
    // made them and cannot wait here (see the fault handler below); SIGPIPE and SIGXFSZ are
    // ignored, so that writes fail with an error.
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGABRT, SIGUSR1, SIGUSR2, SIGALRM, SIGTERM, SIGSTKFLT,
                             SIGXCPU, SIGVTALRM, SIGPROF, SIGIO, SIGPWR})
        sigaddset(&set, signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal)
        sigaddset(&set, signal);
    return set;
}

namespace {

// Fixed storage, so that a signal handler reads nothing that an allocation could move.
constexpr int slotCount = 16;
char temporaryNames[slotCount][PATH_MAX];
volatile sig_atomic_t slotUsed[slotCount];
volatile sig_atomic_t helperGroup = 0;
bool installed = false;

// The fault signals, which a thread's own fault raises (si_code > 0) or another
// process may send (si_code <= 0: kill, sigqueue, tkill).
constexpr int faultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS};
struct sigaction faultPrevious[NSIG];  // what each fault signal did before: the default or a sanitizer's handler
pthread_t stopThread;
volatile sig_atomic_t stopThreadRuns = 0;
// A fault signal sent from outside, handed to the stop thread to end the process by.
volatile sig_atomic_t sentFault = 0;
int wakeSignal = 0;  // a signal the stop thread waits for, to hand it over

// Held while a temporary appears or goes together with its registration, and
// by the stop thread while it cleans up.
std::mutex registry;

// The stop signals this process handles: those the caller did not choose to ignore (nohup).
sigset_t handledSignals()
{
    sigset_t set = stopSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction current {};
        if (sigismember(&set, signal) == 1 && sigaction(signal, nullptr, &current) == 0 &&
            current.sa_handler == SIG_IGN)
            sigdelset(&set, signal);
    }
    return set;
}

// Only async-signal-safe calls (kill, waitpid, unlink), so that a signal handler may use it too.
void cleanUp()
{
    const pid_t helper = helperGroup;
    if (helper > 0) {
        // Dead before its file goes, so that it cannot create the file again.
        kill(-helper, SIGKILL);
        waitpid(helper, nullptr, 0);
    }
    for (int slot = 0; slot < slotCount; ++slot)
        if (slotUsed[slot])
            unlink(temporaryNames[slot]);
}

// Ends the process by the signal, as it would have ended without this cleanup.
void endBy(int signal)
{
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
}

// Every other thread holds the stop signals back, so they all come here, to a
// thread that may take the registry's lock: no temporary can appear while the
// cleanup runs, on whatever thread it was being made.
void* waitForStop(void*)
{
    const sigset_t set = handledSignals();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    registry.lock();  // held to the end
    cleanUp();
    const int sent = sentFault;
    endBy(sent != 0 ? sent : signal);
    return nullptr;
}

// Without a thread of its own (none could be started) a handler does the same;
// it can only hold off the thread that registers, not others.
void handleStop(int signal)
{
    cleanUp();
    endBy(signal);
}

// A fault signal sent by a process ends this one as a stop signal does; a
// real fault goes on as it would have without this handler (to a sanitizer's
// report or the default core dump).
void handleFault(int signal, siginfo_t* info, void* context)
{
    if (info != nullptr && info->si_code <= 0) {
        if (stopThreadRuns && wakeSignal != 0) {
            // The stop thread cleans up under the registry's lock, which this thread may hold.
            if (sentFault == 0)
                sentFault = signal;
            pthread_kill(stopThread, wakeSignal);
            return;
        }
        cleanUp();
        endBy(signal);
        return;
    }
    const struct sigaction& previous = faultPrevious[signal];
    sigaction(signal, &previous, nullptr);
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(signal, info, context);
    } else if (previous.sa_handler != SIG_DFL && previous.sa_handler != SIG_IGN) {
        previous.sa_handler(signal);
    } else {
        // Held until this handler returns, then met by the default (a breakpoint's
        // SIGTRAP would otherwise go on past the instruction).
        raise(signal);
    }
}

// The fault signals not ignored by the caller are caught; a real fault is handed on.
void catchSentFaults()
{
    struct sigaction action {};
    action.sa_sigaction = handleFault;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : faultSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler == SIG_IGN)
            continue;
        faultPrevious[signal] = current;
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

void installInterruptCleanup()
{
    if (installed)
        return;
    installed = true;
    const sigset_t set = handledSignals();
    sigset_t previous;
    // Blocked before any other thread exists, so that every later thread (workers, MPI's) inherits it.
    pthread_sigmask(SIG_BLOCK, &set, &previous);
    pthread_t thread;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_attr_setstacksize(&attributes, 256 * 1024);
    const bool started = pthread_create(&thread, &attributes, waitForStop, nullptr) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        stopThread = thread;
        for (int signal = SIGRTMAX; signal >= 1 && wakeSignal == 0; --signal)
            if (sigismember(&set, signal) == 1)
                wakeSignal = signal;
        stopThreadRuns = 1;
        catchSentFaults();
        return;
    }

    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    struct sigaction action {};
    action.sa_handler = handleStop;
    action.sa_mask = set;
    for (int signal = 1; signal < NSIG; ++signal)
        if (sigismember(&set, signal) == 1)
            sigaction(signal, &action, nullptr);
    catchSentFaults();
}

CInterruptBlock::CInterruptBlock()
{
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, &saved);
    registry.lock();
}

CInterruptBlock::~CInterruptBlock()
{
    registry.unlock();
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
}

bool registerTemporary(const char* path)
{
    if (std::strlen(path) >= PATH_MAX)
        return false;
    for (int slot = 0; slot < slotCount; ++slot) {
        if (!slotUsed[slot]) {
            std::strcpy(temporaryNames[slot], path);
            slotUsed[slot] = 1;
            return true;
        }
    }
    return false;
}

void releaseTemporary(const char* path)
{
    for (int slot = 0; slot < slotCount; ++slot) {
        if (slotUsed[slot] && std::strcmp(temporaryNames[slot], path) == 0) {
            slotUsed[slot] = 0;
            return;
        }
    }
}

void registerHelperProcess(pid_t processGroup) { helperGroup = processGroup; }
