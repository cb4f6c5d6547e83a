#include "support/mpirunChild.h"

void prepareMpirunChild(CChildOptions& options)
{
    // The CI machine builds and tests as root.
    options.environment["OMPI_ALLOW_RUN_AS_ROOT"] = "1";
    options.environment["OMPI_ALLOW_RUN_AS_ROOT_CONFIRM"] = "1";
    // Open MPI's topology discovery otherwise probes X servers :0, :1 and
    // so on for GPUs, among them the virtual displays of the window tests,
    // and ends the job when one of them goes away under it.
    options.environment["HWLOC_COMPONENTS"] = "-gl";
#ifdef CORVEL_SANITIZE
    // Open MPI leaves its own allocations unfreed at exit, in libraries built
    // without frame pointers, so that the leak checker can neither skip nor
    // name them. Addresses and undefined behaviour are still checked; leaks
    // of the code the ranks share with one process are checked in its tests.
    options.environment["ASAN_OPTIONS"] = "abort_on_error=0:halt_on_error=1:detect_leaks=0";
#endif
}

std::vector<std::string> mpirunArguments(int ranks, const std::string& program,
                                         const std::vector<std::string>& arguments)
{
    std::vector<std::string> all = {"--oversubscribe", "-np", std::to_string(ranks), program};
    all.insert(all.end(), arguments.begin(), arguments.end());
    return all;
}
