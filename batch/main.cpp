#include <signal.h>

#include <iostream>
#include <new>
#include <optional>
#include <string>

#include "batch/options/programName.h"
#include "batch/options/commandLine.h"
#include "batch/run/runBatch.h"
#include "process/addressLimit.h"
#include "output/interruptCleanup.h"
#include "batch/ranks/mpiLauncher.h"
#include "batch/files/standardOutput.h"
#include "app/displayMessage.h"
#include "maths/fatalError.h"
#include "process/stackReserve.h"
#include "process/standardStreams.h"
#if CORVEL_WITH_MPI
#include "batch/ranks/rankJob.h"
#endif

namespace {

int run(int argc, char** argv)
{
    // Started by an MPI launcher, the process is one rank of a job; otherwise MPI is never touched.
#if CORVEL_WITH_MPI
    std::optional<CRankJob> job;
    if (startedByMpiLauncher())
        job.emplace(argc, argv);
    const bool speaks = !job || job->coordinates();
#else
    if (startedByMpiLauncher()) {
        std::cerr << batchPrefix << "this build has no MPI; run it without mpirun" << std::endl;
        return 2;
    }
    const bool speaks = true;
#endif

    CBatchSettings settings;
    std::string error = parseBatchOptions(argc, argv, settings);
    int start = 0;  // 0 to run; otherwise the exit status, -1 for 0
    if (speaks) {
        if (error.empty() && settings.help) {
            std::cout << batchUsage();
            start = -1;
        } else if (error.empty() && settings.version) {
            std::cout << batchVersion();
            start = -1;
        } else {
            if (error.empty())
                error = unavailableKernel(settings);
            if (error.empty())
                error = outputPathsProblem(settings);
            if (!error.empty()) {
                std::cerr << error << std::endl;
                start = 2;
            }
        }
    }
#if CORVEL_WITH_MPI
    if (job) {
        start = job->agree(start, error);
        if (start == 0)
            return job->run(settings);
    }
#endif
    return start < 0 ? 0 : start == 0 ? runBatch(settings) : start;
}

}  // namespace

// RayTracerBatch: the fence scene without a window, for one tree setting or a sweep.
int main(int argc, char** argv)
{
    // Before any thread starts: every later one inherits the held stop signals.
    installInterruptCleanup();
    reserveStandardStreams();
    const std::string stackProblem = reserveStack();
    shareAllocatorUnderAddressLimit();
    useBatchMessages();
    if (!stackProblem.empty()) {
        std::cerr << batchPrefix << stackProblem << std::endl;
        return 1;
    }
    // A closed pipe or a file size limit is a failed write to report, not an
    // end without a word (or with a core dump).
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);

    int status = 0;
    try {
        status = run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << batchPrefix << "out of memory" << std::endl;
        status = 1;
    } catch (const CFatalError& fatal) {
        displayMessage(MSG_ERROR, "%s", fatal.what());
    }
    const std::string outputError = finishStandardOutput();
    if (!outputError.empty()) {
        std::cerr << batchPrefix << outputError << std::endl;
        if (status == 0)
            status = 1;
    }
    return status;
}
