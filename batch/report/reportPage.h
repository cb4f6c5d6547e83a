#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/settingResult.h"

// One setting's pictures on the report page, as file names relative to the
// page; empty where the file could not be written.
struct CReportPictures {
    CTreeSetting setting;
    std::string image;
    std::string leafs;
    std::string tests;
    std::string tree;
    long long mostLeafVisits = 0;  // in one pixel, as the cost pictures' captions say
    long long mostTests = 0;
};

// The difference pictures beside the page; empty where none was written.
struct CReportDifference {
    std::string leafs;
    std::string tests;
};

// What the page says of the run that made it.
struct CReportRun {
    std::string commandLine;  // as typed, one line
    std::string version;      // "RayTracerBatch 1.0.0"
    std::string date;         // when the run started, "2026-12-24 19:55 UTC"
    int machineThreads = 0;   // the machine's hardware threads
};

// Whether folder holds a page this program wrote, so that a new report may replace it.
bool holdsEarlierReport(const std::string& folder);

// The report page, one self-contained HTML file that needs no script and
// nothing from elsewhere: the run's settings, the table (as the CSV holds
// it), what run made it, every setting's tree (shape, leaf sizes, memory,
// predicted and measured cost), the plot when plotFile names one (else
// plotNote says why not), the split rules side by side when the run has both,
// the difference pictures when difference names them, and one row per setting with its image, its two cost pictures and its
// tree picture side by side, in the order of results (a failed setting's row
// says why it has none).
std::string reportHtml(const CReportRun& run, const CBatchSettings& settings,
                       const std::vector<CSettingResult>& results, const std::vector<CReportPictures>& pictures,
                       const std::string& plotFile, const std::string& plotNote,
                       const CReportDifference& difference = {});

// text with &, <, > and quotes written as HTML entities.
std::string htmlEscape(const std::string& text);
