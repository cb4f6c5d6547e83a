#pragma once

#include "batch/options/batchSettings.h"

// The loop of every rank but 0 in an MPI run: builds the trees and traces the
// bands that rank 0 hands out, writing nothing itself, until rank 0 says stop.
// Finalizes MPI and returns the exit status rank 0 sent.
int runRankWorker(const CBatchSettings& settings);
