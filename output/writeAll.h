#pragma once

#include <cstddef>

// Writes all the bytes to fd, resuming after interruptions. Returns 0, or the
// errno value of the failure.
int writeAll(int fd, const void* data, std::size_t size);
