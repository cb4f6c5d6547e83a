#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/settingResult.h"

// The gnuplot script that draws, three to a row, leaf visits and intersection
// tests per ray (camera and shadow rays together), frame and build time, and
// leaf visits and tests per camera ray beside their prediction and, when the
// run followed uniform lines, per uniform line beside it too (a third row),
// against the swept option with the most values, on a log axis when it spans
// more than a decade; with several options swept, one labelled series per
// combination of the others. Into outputPath, in the format settings.plotPath's
// extension names (PNG, SVG or PDF; PNG without one); the path must hold no
// quotes or control characters.
// When that option has one value but the run has several split rules or
// scenes, each scene and rule is a category of the x axis, drawn as points,
// a series per rule.
std::string plotScript(const std::vector<CSettingResult>& results, const CBatchSettings& settings,
                       const std::string& outputPath);

// Whether the names of an axis' categories (lines split by '\n'), at a tick
// each, would run into each other on one of a row's three panels: a
// 10-point character is about 7 pixels wide and a panel's axis about 480 of
// the plot's 1800. Such names are turned.
bool categoryTicksCrowd(const std::vector<std::string>& categories);

enum class CPlotOutcome { written, gnuplotMissing, failed };

struct CPlotResult {
    CPlotOutcome outcome = CPlotOutcome::written;
    std::string message;  // why nothing was written
    // What gnuplot said on its error stream: a message a line ("gnuplot: ..."),
    // escaped, for the caller to print after its program's name and option.
    std::vector<std::string> gnuplotLines;
};

// At most this many of gnuplot's lines are passed on; one more says how many were left out.
constexpr std::size_t maxGnuplotLines = 20;

// Runs gnuplot on the script, writing settings.plotPath whole or not at all.
CPlotResult plotSweep(const std::vector<CSettingResult>& results, const CBatchSettings& settings);
