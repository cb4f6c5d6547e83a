#pragma once

#include <string>
#include <vector>

#include "app/batch/batchOptions.h"
#include "app/batch/batchSweep.h"

// The gnuplot script that draws leaf visits per primary ray and frame time
// against the swept value (or the table row, when several options are swept)
// into outputPath, a PNG. The path must hold no quotes or control characters.
std::string plotScript(const std::vector<CSettingResult>& results, const CBatchSettings& settings,
                       const std::string& outputPath);

enum class CPlotOutcome { written, gnuplotMissing, failed };

struct CPlotResult {
    CPlotOutcome outcome = CPlotOutcome::written;
    std::string message;  // why nothing was written
};

// Runs gnuplot on the script, writing settings.plotPath whole or not at all.
CPlotResult plotSweep(const std::vector<CSettingResult>& results, const CBatchSettings& settings);
