#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/settingResult.h"

// The sweep table: one right-aligned row per setting under one header line,
// the frame's columns and then the tree's; a failed setting shows its three
// numbers and why it failed. Rows are flushed. The first column is headed by
// what the run's scenes count ("panels", "squares"; "count" for both).
// A run of MPI ranks adds two columns, the ranks and the threads of each, to
// the header when `ranked` says so and to the rows of results with ranks.
// The table's columns that a line of `width` characters holds: every column
// when it is wide enough; otherwise the least needed go (the tree's details
// first, then the counts by kind of ray and the spread of the times: see
// tablePriority), keeping the table's order; the setting's count, leaf and
// depth always stay. A column that the priority list does not name goes first.
class CTableLayout {
public:
    CTableLayout(const CBatchSettings& settings, bool ranked = false, std::size_t width = std::size_t(-1));
    ~CTableLayout();

    // Where a column's cell comes from: the frame's cells, the tree's fields
    // or the ranks, at its index there.
    enum class CSource { frame, tree, ranks };
    struct CShownColumn {
        std::string header;
        int width;
        CSource source;
        std::size_t index;
    };
    std::vector<CShownColumn> shown;
    std::size_t hidden = 0;  // the columns left out
};

void printTableHeader(std::ostream& out, const CTableLayout& layout);
void printTableRow(std::ostream& out, const CTableLayout& layout, const CSettingResult& result);

// The same columns as comma-separated values, with a header line, then the
// column "failure" that is empty for the settings that ran (results of MPI
// ranks add a column "ranks" before it), then the tree's columns (the uniform
// lines' last), every figure in its own field, with the run's seed and
// heuristic costs, then "counted": what the first column, "panels" for every
// scene, counts in the setting's.
std::string csvText(const std::vector<CSettingResult>& results, const CBatchSettings& settings);

// The CSV's cells before they are quoted: the header line, then one row per result.
std::vector<std::vector<std::string>> csvCells(const std::vector<CSettingResult>& results,
                                               const CBatchSettings& settings);

// "Tree build 1.23 ms, frame 45.6 ms, 2.05 Mrays/s", without a newline; for MPI
// ranks followed by " on 4 ranks x 2 threads".
std::string timingLine(const CSettingResult& result);
