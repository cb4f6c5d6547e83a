#include "app/batch/interruptCleanup.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>

namespace {

const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Fixed storage, so that the handler reads nothing that an allocation could move.
constexpr int slotCount = 16;
char temporaryNames[slotCount][PATH_MAX];
volatile sig_atomic_t slotUsed[slotCount];
volatile sig_atomic_t helperGroup = 0;
bool installed = false;

sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : stopSignals)
        sigaddset(&set, signal);
    return set;
}

// Only async-signal-safe calls: kill, waitpid, unlink, sigaction, raise.
void cleanUpAndStop(int signal)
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

    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    // Delivered as soon as this handler returns, ending the process as the signal would have.
    raise(signal);
}

}  // namespace

void installInterruptCleanup()
{
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = cleanUpAndStop;
    action.sa_mask = stopSignalSet();
    for (const int signal : stopSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        // A signal the caller chose to ignore (nohup) stays ignored.
        if (previous.sa_handler != SIG_IGN)
            sigaction(signal, &action, nullptr);
    }
}

CInterruptBlock::CInterruptBlock()
{
    const sigset_t set = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, &saved);
}

CInterruptBlock::~CInterruptBlock() { pthread_sigmask(SIG_SETMASK, &saved, nullptr); }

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
