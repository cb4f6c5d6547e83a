#pragma once

#include "batch/options/batchSettings.h"

// This process as one rank of an MPI job of RayTracerBatch: every rank reads
// the same command line, rank 0 alone checks it, reports, writes every output
// and hands out the work, and the other ranks trace.
class CRankJob {
public:
    // Joins the job (MPI_Init); only the main thread of a rank calls MPI.
    CRankJob(int& argc, char**& argv);
    // Leaves it, unless the run has already finalized MPI.
    ~CRankJob();
    CRankJob(const CRankJob&) = delete;
    CRankJob& operator=(const CRankJob&) = delete;

    // Rank 0, which speaks for the job.
    bool coordinates() const { return rank == 0; }

    // Every rank takes rank 0's word on how to start: 0 to run, otherwise the
    // exit status (-1 for 0 without running, after --help or --version).
    // rankError: why this rank could not read its command line (a model file
    // it cannot read, say), or "". A worker rank that could not, in a job
    // whose coordinator could, fails the job with its own message.
    int agree(int start, const std::string& rankError);

    // This rank's part of the run: rank 0 runs the batch with the others'
    // help, the others trace. Returns the process exit status.
    int run(const CBatchSettings& settings);

private:
    int rank = 0;
    int ranks = 1;
    int threadSupport = 0;
};
