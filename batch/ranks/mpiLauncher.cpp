#include "batch/ranks/mpiLauncher.h"

#include <cstdlib>
#include <initializer_list>

bool startedByMpiLauncher()
{
    // Open MPI's mpirun sets the first, PMIx launchers the second, PMI-1/2 ones the third.
    for (const char* name : {"OMPI_COMM_WORLD_SIZE", "PMIX_RANK", "PMI_RANK"})
        if (std::getenv(name) != nullptr)
            return true;
    return false;
}
