#pragma once

#include "app/batch/batchOptions.h"

// Runs what the settings ask for: one setting in RayTracer's words followed by
// a timing line, or a sweep as a table; then the requested files. Returns the
// process exit status: 0, or 1 when an output file could not be written.
int runBatch(const CBatchSettings& settings);

// Fatal messages as RayTracerBatch gives them: after its prefix, and naming its
// options where they name a setting.
void useBatchMessages();

// Why one of the output files cannot be written even before anything is
// traced, as a full error line without a newline, or an empty string.
std::string outputPathsProblem(const CBatchSettings& settings);
