#pragma once

#include <string>

#include "batch/options/batchSettings.h"
#include "batch/run/settingRunner.h"

// Runs what the settings ask for: one setting in RayTracer's words followed by
// a timing line, or a sweep as a table; then the requested files. Returns the
// process exit status: 0, or 1 when an output file could not be written.
int runBatch(const CBatchSettings& settings);

// The same, with every setting traced by `runner`.
int runBatch(const CBatchSettings& settings, CSettingRunner& runner);

// Fatal messages as RayTracerBatch gives them: after its prefix.
void useBatchMessages();

// Why one of the output files cannot be written even before anything is
// traced, as a full error line without a newline, or an empty string.
std::string outputPathsProblem(const CBatchSettings& settings);
