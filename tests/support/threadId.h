#pragma once

#include <sys/syscall.h>
#include <unistd.h>

// The system's id of the calling thread, as the kernel lists it.
inline pid_t threadId() { return pid_t(syscall(SYS_gettid)); }
