#include "batch/files/standardOutput.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

int firstError = 0;

void keep(int error)
{
    if (firstError == 0)
        firstError = error != 0 ? error : EIO;
}

}  // namespace

void noteStandardOutput()
{
    // errno still holds what the failed write set.
    if (!std::cout.good() || std::ferror(stdout))
        keep(errno);
}

void noteStandardOutputError(int error)
{
    if (error != 0)
        keep(error);
}

std::string finishStandardOutput()
{
    std::cout.flush();
    noteStandardOutput();
    if (std::fflush(stdout) != 0)
        keep(errno);
    // A file system may report a failed write only when the file is closed; a
    // duplicate closes like the stream without taking it from later writers.
    const int duplicate = dup(STDOUT_FILENO);
    if (duplicate >= 0 && close(duplicate) != 0)
        keep(errno);
    if (firstError == 0)
        return {};
    return std::string("cannot write standard output: ") + std::strerror(firstError);
}
