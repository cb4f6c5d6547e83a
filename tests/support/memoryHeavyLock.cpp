#include "support/memoryHeavyLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

CMemoryHeavyLock::CMemoryHeavyLock() : fd(open(CORVEL_MEMORY_HEAVY_LOCK, O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    // Without a lock file the tests still run, only not one at a time.
    if (fd < 0)
        return;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

CMemoryHeavyLock::~CMemoryHeavyLock()
{
    if (fd >= 0)
        close(fd);
}
