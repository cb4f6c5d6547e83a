#include "process/stackReserve.h"

#include <alloca.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Some 300 bytes a level for the build and less for the walk; room for sanitizer frames.
constexpr std::size_t wanted = std::size_t(4) << 20;

// What the main thread needs below main to start the work's threads and gather
// their results (the deep work runs on threads with stacks of their own); some
// 20 KiB were measured, the rest is a margin for other libraries and sanitizers.
constexpr std::size_t needed = std::size_t(64) << 10;

// Not inlined, so that the space is below the caller's frame and is touched page by page.
__attribute__((noinline)) void touch(std::size_t bytes)
{
    volatile char* space = static_cast<volatile char*>(alloca(bytes));
    for (std::size_t at = 0; at < bytes; at += 4096)
        space[at] = 0;
    space[bytes - 1] = 0;
}

// How much room the stack limit leaves below this frame: the arguments, the
// environment, the random gap the kernel leaves above them and the frames down
// to here all count against the limit. unknown when it cannot be told.
__attribute__((noinline)) std::size_t stackLeft(std::size_t unknown)
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0)
        return unknown;
    void* lowest = nullptr;
    std::size_t size = 0;
    const bool known = pthread_attr_getstack(&attributes, &lowest, &size) == 0;
    pthread_attr_destroy(&attributes);
    const std::uintptr_t bottom = reinterpret_cast<std::uintptr_t>(lowest);
    const std::uintptr_t here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    if (!known || here <= bottom || here - bottom > size)
        return unknown;
    return std::size_t(here - bottom);
}

}  // namespace

std::string reserveStack()
{
    std::size_t bytes = wanted;
    rlimit limit{};
    if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::size_t left = stackLeft(std::size_t(limit.rlim_cur / 2));
        if (left < needed)
            return "the stack limit (ulimit -s " + std::to_string(limit.rlim_cur / 1024) + ") leaves " +
                   std::to_string(left / 1024) + " KiB for the main thread, less than the " +
                   std::to_string(needed / 1024) + " KiB it needs; raise it";
        // Half of what the limit leaves, so that the rest keeps room to run.
        bytes = std::min(bytes, left / 2);
    }
    touch(bytes);
    return "";
}
