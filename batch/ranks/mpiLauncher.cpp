#include "batch/ranks/mpiLauncher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>

bool startedByMpiLauncher()
{
    // Open MPI's mpirun sets the first, PMIx launchers the second, PMI-1/2 ones the third.
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(name) != nullptr)
            return true;
    return false;
}

int launcherStandardOutputError()
{
    const std::string launcher = "/proc/" + std::to_string(getppid());
    struct stat status {};
    if (stat((launcher + "/fdinfo").c_str(), &status) != 0)
        return 0;
    // A closed descriptor 1 is often taken again by the launcher's first pipe, open for reading.
    std::ifstream info(launcher + "/fdinfo/1");
    if (!info)
        return stat((launcher + "/fd/1").c_str(), &status) != 0 && errno == ENOENT ? EBADF : 0;
    for (std::string field; info >> field;) {
        if (field == "flags:") {
            std::string octal;
            info >> octal;
            const long flags = std::strtol(octal.c_str(), nullptr, 8);
            return (flags & O_ACCMODE) == O_RDONLY ? EBADF : 0;
        }
    }
    return 0;
}
