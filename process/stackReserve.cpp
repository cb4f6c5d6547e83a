#include "process/stackReserve.h"

#include <alloca.h>
#include <sys/resource.h>

#include <cstddef>

namespace {

// Some 300 bytes a level for the build and less for the walk; room for sanitizer frames.
constexpr std::size_t wanted = std::size_t(4) << 20;

// Not inlined, so that the space is below the caller's frame and is touched page by page.
__attribute__((noinline)) void touch(std::size_t bytes)
{
    volatile char* space = static_cast<volatile char*>(alloca(bytes));
    for (std::size_t at = 0; at < bytes; at += 4096)
        space[at] = 0;
    space[bytes - 1] = 0;
}

}  // namespace

void reserveStack()
{
    std::size_t bytes = wanted;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur / 2 < bytes)
        bytes = std::size_t(limit.rlim_cur / 2);
    if (bytes > 0)
        touch(bytes);
}
