#pragma once

#include <signal.h>
#include <sys/types.h>

// Leaves nothing half-made behind when the process is told to stop (SIGINT,
// SIGTERM, SIGHUP, and every other signal sent to it whose default is to end
// it): the temporary files of outputs being written are removed and a helper
// process drawing into one is ended first; then the process ends by the
// signal. The fault signals (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS)
// are treated so when another process sent them (kill, sigqueue); a real fault
// goes on as before, to the default or to a sanitizer's handler. SIGKILL cannot
// be caught.

// The stop signals: those from outside whose default ends the process.
sigset_t stopSignals();

// Call first in main, before any other thread starts: the stop signals are
// held back in every thread and taken by one thread of their own.
void installInterruptCleanup();

// Holds the cleanup back for as long as it lives, so that a file and its
// registration appear and disappear together.
class CInterruptBlock {
public:
    CInterruptBlock();
    ~CInterruptBlock();
    CInterruptBlock(const CInterruptBlock&) = delete;
    CInterruptBlock& operator=(const CInterruptBlock&) = delete;

private:
    sigset_t saved;  // the caller's signal mask
};

// A temporary file to remove on a stop signal; register and release it inside
// a CInterruptBlock together with creating and renaming or removing the file.
// Returns false when no slot is free or the name is too long.
bool registerTemporary(const char* path);
void releaseTemporary(const char* path);

// A helper process, leader of its own process group, to end (with its group)
// before the temporaries go; 0 releases it.
void registerHelperProcess(pid_t processGroup);
