#pragma once

// Lets one test at a time, across all the test processes of a build, run a
// child that takes gigabytes (a tree at its budget): several at once, as a
// parallel ctest would start them, exhaust a small test machine's memory.
// The constructor waits until the lock is free; the destructor releases it.
class CMemoryHeavyLock {
public:
    CMemoryHeavyLock();
    ~CMemoryHeavyLock();
    CMemoryHeavyLock(const CMemoryHeavyLock&) = delete;
    CMemoryHeavyLock& operator=(const CMemoryHeavyLock&) = delete;

private:
    int fd;
};
