/*
 * Repeats write until every byte is out, since one call may take only part of them.
 */
#include "output/writeAll.h"

#include <unistd.h>

#include <cerrno>

int writeAll(int fd, const void* data, std::size_t size)
{
    const char* bytes = static_cast<const char*>(data);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, bytes + written, size - written);
        if (n < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno, so EIO stands in.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        written += std::size_t(n);
    }
    return 0;
}
