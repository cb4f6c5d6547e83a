#include "batch/ranks/rankJob.h"

#include <mpi.h>

#include <iostream>

#include "batch/options/programName.h"
#include "batch/files/standardOutput.h"
#include "batch/run/runBatch.h"
#include "batch/ranks/mpiLauncher.h"
#include "batch/ranks/rankCoordinator.h"
#include "batch/ranks/rankWorker.h"

CRankJob::CRankJob(int& argc, char**& argv)
{
    MPI_Init_thread(&argc, &argv, MPI_THREAD_FUNNELED, &threadSupport);
    MPI_Comm_rank(MPI_COMM_WORLD, &rank);
    MPI_Comm_size(MPI_COMM_WORLD, &ranks);
    // What rank 0 prints reaches the user through the launcher's standard output.
    if (rank == 0)
        noteStandardOutputError(launcherStandardOutputError());
}

CRankJob::~CRankJob()
{
    int finalized = 0;
    MPI_Finalized(&finalized);
    // Both paths through run can finalize MPI themselves, and finalizing twice is an error.
    if (!finalized)
        MPI_Finalize();
}

int CRankJob::agree(int start, const std::string& rankError)
{
    // Rank 0 traces its own bands on a thread that makes no MPI calls.
    if (rank == 0 && start == 0 && threadSupport < MPI_THREAD_FUNNELED) {
        std::cerr << batchPrefix << "the MPI library allows no threads beside the one calling it" << std::endl;
        start = 2;
    }
    // Each rank reads the files named on the command line itself; one that
    // cannot, where the coordinator could, ends the job with its message.
    int failed = rankError.empty() ? 0 : 1;
    int anyFailed = 0;
    MPI_Allreduce(&failed, &anyFailed, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    int decided[2] = {start, start == 0 && anyFailed != 0 ? 1 : 0};
    if (rank == 0 && decided[1] != 0)
        decided[0] = 2;
    MPI_Bcast(decided, 2, MPI_INT, 0, MPI_COMM_WORLD);
    if (rank != 0 && decided[1] != 0 && failed != 0)
        std::cerr << rankError << " (rank " << rank << ")" << std::endl;
    return decided[0];
}

int CRankJob::run(const CBatchSettings& settings)
{
    if (rank != 0)
        return runRankWorker(settings);
    CRankCoordinator coordinator(settings, ranks);
    return runBatch(settings, coordinator);
}
