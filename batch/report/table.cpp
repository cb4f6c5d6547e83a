#include "batch/report/table.h"

#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <ostream>

#include "batch/options/numberText.h"

namespace {

struct CColumn {
    const char* tableHeader;
    const char* csvHeader;  // nullptr: in the CSV after the failure, where later columns go
    int width;
};

const CColumn columns[] = {
    {"panels", "panels", 7},         {"leaf", "leaf_size", 5},
    {"depth", "depth", 5},           {"leaves", "leaves", 9},
    {"objs/leaf", "avg_objects_per_leaf", 9}, {"shadeRays", "shade_rays", 10},
    {"shadowRays", "shadow_rays", 10}, {"isectTests", "intersection_tests", 12},
    {"leafVisits", "leaf_visits", 11}, {"buildMs", "build_ms", 9},
    {"frameMs", "frame_ms", 9},      {"frameMin", nullptr, 9},
    {"frameMax", nullptr, 9},        {"Mrays/s", "mrays_per_s", 8},
};
constexpr std::size_t columnCount = sizeof columns / sizeof columns[0];

// Only in a table of MPI ranks, after the other columns.
const CColumn rankColumns[] = {{"ranks", "ranks", 5}, {"threads", "threads", 7}};

// Only in the CSV, after the table's columns: how the run was made.
const char* const runCsvHeaders[] = {"width", "height", "threads", "frames"};

// In the CSV after the failure: the spread of the frames and the builds, and
// the frame that counted per pixel for the pictures (empty when there was none).
const char* const spreadCsvHeaders[] = {"frame_min_ms", "frame_max_ms", "build_min_ms", "build_max_ms",
                                        "counted_frame_ms"};

// About three significant digits, without switching to an exponent.
std::string measure(double value)
{
    return fixedDecimals(value, value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2);
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A failed setting has its three numbers and nothing measured.
std::vector<std::string> cells(const CSettingResult& r, int timeDecimals)
{
    if (r.failed()) {
        std::vector<std::string> row(columnCount);
        row[0] = std::to_string(r.setting.fenceSize);
        row[1] = std::to_string(r.setting.leafSize);
        row[2] = std::to_string(r.setting.depth);
        return row;
    }
    return {std::to_string(r.setting.fenceSize),
            std::to_string(r.setting.leafSize),
            std::to_string(r.setting.depth),
            std::to_string(r.leaves),
            shortNumber(r.averageObjectsPerLeaf),  // as the tree message writes it
            std::to_string(r.statistics.shadeRays),
            std::to_string(r.statistics.shadowTestRays),
            std::to_string(r.statistics.intersectionTests),
            std::to_string(r.statistics.leafsVisited),
            fixedDecimals(r.buildMs, timeDecimals),
            fixedDecimals(r.frameMs, timeDecimals),
            fixedDecimals(r.frameMinMs, timeDecimals),
            fixedDecimals(r.frameMaxMs, timeDecimals),
            fixedDecimals(r.megaRaysPerSecond(), timeDecimals)};
}

}  // namespace

void printTableHeader(std::ostream& out, bool ranked)
{
    for (std::size_t c = 0; c < columnCount; ++c)
        out << (c == 0 ? "" : " ") << std::setw(columns[c].width) << columns[c].tableHeader;
    if (ranked)
        for (const CColumn& column : rankColumns)
            out << ' ' << std::setw(column.width) << column.tableHeader;
    out << std::endl;
}

void printTableRow(std::ostream& out, const CSettingResult& result)
{
    const std::vector<std::string> row = cells(result, 2);
    const std::size_t shown = result.failed() ? 3 : columnCount;
    for (std::size_t c = 0; c < shown; ++c)
        out << (c == 0 ? "" : " ") << std::setw(columns[c].width) << row[c];
    if (result.failed())
        out << "  failed: " << result.failure;
    else if (result.ranks > 0)
        out << ' ' << std::setw(rankColumns[0].width) << result.ranks << ' ' << std::setw(rankColumns[1].width)
            << result.threads;
    out << std::endl;
}

std::vector<std::vector<std::string>> csvCells(const std::vector<CSettingResult>& results)
{
    bool ranked = false;
    for (const CSettingResult& result : results)
        ranked = ranked || result.ranks > 0;
    std::vector<std::vector<std::string>> table(1);
    std::vector<std::string>& header = table[0];
    for (const CColumn& column : columns)
        if (column.csvHeader != nullptr)
            header.push_back(column.csvHeader);
    header.insert(header.end(), std::begin(runCsvHeaders), std::end(runCsvHeaders));
    if (ranked)
        header.push_back(rankColumns[0].csvHeader);
    header.push_back("failure");
    header.insert(header.end(), std::begin(spreadCsvHeaders), std::end(spreadCsvHeaders));
    for (const CSettingResult& result : results) {
        const std::vector<std::string> all = cells(result, 3);
        std::vector<std::string> row;
        for (std::size_t c = 0; c < columnCount; ++c)
            if (columns[c].csvHeader != nullptr)
                row.push_back(all[c]);
        for (const int value : {result.width, result.height, result.threads, result.frames})
            row.push_back(std::to_string(value));
        if (ranked)
            row.push_back(std::to_string(result.ranks));
        row.push_back(result.failure);
        if (result.failed()) {
            row.resize(row.size() + std::size(spreadCsvHeaders));
        } else {
            for (const double ms : {result.frameMinMs, result.frameMaxMs, result.buildMinMs, result.buildMaxMs})
                row.push_back(fixedDecimals(ms, 3));
            row.push_back(result.countedFrameMs > 0.0 ? fixedDecimals(result.countedFrameMs, 3) : std::string());
        }
        table.push_back(row);
    }
    return table;
}

std::string csvText(const std::vector<CSettingResult>& results)
{
    std::string text;
    for (const std::vector<std::string>& row : csvCells(results)) {
        for (std::size_t c = 0; c < row.size(); ++c)
            text += (c == 0 ? "" : ",") + csvField(row[c]);
        text += '\n';
    }
    return text;
}

std::string timingLine(const CSettingResult& result)
{
    std::string line = "Tree build " + measure(result.buildMs) + " ms, frame " + measure(result.frameMs) + " ms, " +
                       measure(result.megaRaysPerSecond()) + " Mrays/s";
    if (result.ranks > 0)
        line += " on " + std::to_string(result.ranks) + (result.ranks == 1 ? " rank" : " ranks") + " x " +
                std::to_string(result.threads) + (result.threads == 1 ? " thread" : " threads");
    return line;
}
