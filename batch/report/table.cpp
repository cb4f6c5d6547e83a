#include "batch/report/table.h"

#include <algorithm>
#include <initializer_list>
#include <iomanip>
#include <iterator>
#include <ostream>

#include "batch/options/numberText.h"
#include "batch/options/sweep.h"

namespace {

// A null tableHeader keeps a column out of the printed table, and its width is then unused. Widths
// are minimums for setw: a longer value is not cut but pushes the rest of its row to the right.
struct CColumn {
    const char* tableHeader;
    const char* csvHeader;  // nullptr: in the CSV after the failure, where later columns go
    int width;
};

// The order is that of the strings cells() returns. The first three entries have to stay the
// setting's own numbers, because a failed row prints just those.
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

// The tree and its cost, after the frame's columns: which scene and rule, the
// tree's shape and memory, and the predicted against the measured cost per
// camera ray, then the costs by kind of ray. A CSV field without a table
// column has width 0.
const CColumn treeColumns[] = {
    {"scene", "scene", 8},
    {nullptr, "seed", 0},
    {"split", "split", 8},
    {nullptr, "sah_traversal", 0},
    {nullptr, "sah_intersection", 0},
    {nullptr, "sah_empty_bonus", 0},
    {nullptr, "automatic_depth", 0},
    {"nodes", "nodes", 9},
    {"empty", "empty_leaves", 8},
    {"deepest", "deepest_leaf", 7},
    {"refs", "references", 10},
    {"min/med/max", "objects_per_leaf_min", 12},
    {nullptr, "objects_per_leaf_median", 0},
    {nullptr, "objects_per_leaf_max", 0},
    {nullptr, "leaf_size_histogram", 0},
    {"treeKB", "tree_bytes", 9},
    {nullptr, "packet_bytes", 0},
    {nullptr, "predicted_traversals", 0},
    {"predVisits", "predicted_leaf_visits", 10},
    {"camVisits", "camera_leaf_visits_per_ray", 9},
    {"predTests", "predicted_tests", 9},
    {"camTests", "camera_tests_per_ray", 9},
    {nullptr, "predicted_sah_cost", 0},
    {nullptr, "camera_rays_in_box", 0},
    {nullptr, "camera_leaf_visits", 0},
    {nullptr, "camera_intersection_tests", 0},
    {nullptr, "other_rays_leaf_visits", 0},
    {nullptr, "other_rays_intersection_tests", 0},
    // Tests, and tests that found a hit, per ray of each kind in the scene box,
    // and the counts they come from.
    {"shdTests", "shadow_tests_per_ray", 9},
    {"rflTests", "reflected_tests_per_ray", 9},
    {"camHits", "camera_hits_per_ray", 8},
    {"shdHits", "shadow_hits_per_ray", 8},
    {"rflHits", "reflected_hits_per_ray", 8},
    {nullptr, "camera_rays", 0},
    {nullptr, "camera_hit_tests", 0},
    {nullptr, "shadow_rays_in_box", 0},
    {nullptr, "shadow_leaf_visits", 0},
    {nullptr, "shadow_intersection_tests", 0},
    {nullptr, "shadow_hit_tests", 0},
    {nullptr, "reflected_rays", 0},
    {nullptr, "reflected_rays_in_box", 0},
    {nullptr, "reflected_leaf_visits", 0},
    {nullptr, "reflected_intersection_tests", 0},
    {nullptr, "reflected_hit_tests", 0},
    // Per uniform line through the root box: followed through the whole
    // box (what the predicted figures estimate), and stopped at its first
    // hit; empty when the run followed none.
    {"uniVisits", "uniform_whole_box_leaf_visits_per_line", 9},
    {"uniTests", "uniform_whole_box_tests_per_line", 9},
    {"uniHitVisits", "uniform_first_hit_leaf_visits_per_line", 12},
    {"uniHitTests", "uniform_first_hit_tests_per_line", 11},
    {nullptr, "uniform_lines", 0},
    {nullptr, "uniform_lines_hitting", 0},
    {nullptr, "uniform_whole_box_traversals_per_line", 0},
};
constexpr std::size_t treeColumnCount = sizeof treeColumns / sizeof treeColumns[0];
static_assert(treeColumnCount == 51, "treeFields fills each tree column by its place");

// Only in a table of MPI ranks, after the other columns.
const CColumn rankColumns[] = {{"ranks", "ranks", 5}, {"threads", "threads", 7}};

// Only in the CSV, after the table's columns: how the run was made.
const char* const runCsvHeaders[] = {"width", "height", "threads", "frames"};

// In the CSV after the failure: the spread of the frames and the builds, and
// the frame that counted per pixel for the pictures (empty when there was none).
const char* const spreadCsvHeaders[] = {"frame_min_ms", "frame_max_ms", "build_min_ms", "build_max_ms",
                                        "counted_frame_ms"};

// In the CSV after the tree's columns: what the first column, "panels" for
// every scene, counts in the setting's scene.
const char* const countCsvHeaders[] = {"counted"};

// About three significant digits, without switching to an exponent.
std::string measure(double value)
{
    // 123.4 gets no decimals, 45.6 gets one and 1.234 gets two. The value is compared before
    // rounding, so 99.96 still gets one decimal.
    return fixedDecimals(value, value >= 100.0 ? 0 : value >= 10.0 ? 1 : 2);
}

// A CSV field, quoted when it holds a separator, a quote or a line break.
std::string csvField(const std::string& text)
{
    if (text.find_first_of(",\"\n\r") == std::string::npos)
        return text;
    // Quotes inside the field are doubled, so a,"b" becomes "a,""b""".
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// A failed setting has its three numbers and nothing measured.
std::vector<std::string> cells(const CSettingResult& r, int timeDecimals)
{
    if (r.failed()) {
        // The row keeps its full length with empty strings after the third, since csvCells()
        // indexes it by column whether or not the setting failed.
        std::vector<std::string> row(columnCount);
        row[0] = std::to_string(r.setting.fenceSize);
        row[1] = std::to_string(r.setting.leafSize);
        row[2] = std::to_string(r.setting.depth);
        return row;
    }
    // One string per entry of columns, in that order. timeDecimals also sets the decimals of the
    // ray rate: the table passes 2, the CSV 3.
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

// The counts of the histogram's bins, from no objects up, separated by ';'.
std::string histogram(const std::vector<long long>& bins)
{
    // Bins of 0, 3 and 5 give "0;3;5", and no bins give an empty text. With ';' between the counts
    // the CSV field needs no quotes.
    std::string text;
    for (std::size_t b = 0; b < bins.size(); ++b)
        text += (b == 0 ? "" : ";") + std::to_string(bins[b]);
    return text;
}

// For the table the three leaf sizes share one cell, "1/4/5", and the
// memory is in kilobytes; the CSV has every figure in a field of its own.
std::vector<std::string> treeFields(const CSettingResult& r, const CBatchSettings* settings, bool table)
{
    const CSplitRule::CKind split = r.setting.split;
    std::vector<std::string> row(treeColumnCount);
    row[0] = sceneKindName(r.setting.scene);
    row[1] = settings != nullptr ? std::to_string(settings->seed) : "";
    row[2] = splitRuleName(split);
    if (settings != nullptr) {
        row[3] = shortNumber(settings->sahCosts.traversal);
        row[4] = shortNumber(settings->sahCosts.intersection);
        row[5] = shortNumber(settings->sahCosts.emptyBonus);
    }
    row[6] = r.setting.automaticDepth ? "1" : "0";
    if (r.failed())
        return row;
    const CTreeStatistics& t = r.tree;
    row[7] = std::to_string(t.nodes);
    row[8] = std::to_string(t.emptyLeaves);
    row[9] = std::to_string(t.deepestLeaf);
    row[10] = std::to_string(t.references);
    row[11] = table ? std::to_string(t.fewestObjects) + "/" + shortNumber(t.medianObjects) + "/" + std::to_string(t.mostObjects)
                    : std::to_string(t.fewestObjects);
    row[12] = shortNumber(t.medianObjects);
    row[13] = std::to_string(t.mostObjects);
    row[14] = histogram(t.leafSizes);
    row[15] = table ? fixedDecimals(double(t.memoryBytes) / 1024.0, 1) : std::to_string(t.memoryBytes);
    row[16] = std::to_string(r.packetBytes);
    row[17] = fixedDecimals(t.predictedTraversals, 3);
    row[18] = fixedDecimals(t.predictedLeafVisits, table ? 2 : 4);
    row[19] = fixedDecimals(r.cameraLeafVisitsPerRay(), table ? 2 : 4);
    row[20] = fixedDecimals(t.predictedTests, table ? 2 : 4);
    row[21] = fixedDecimals(r.cameraTestsPerRay(), table ? 2 : 4);
    row[22] = fixedDecimals(t.predictedCost, 3);
    row[23] = std::to_string(r.cameraRays().raysThroughBox);
    row[24] = std::to_string(r.cameraRays().leafsVisited);
    row[25] = std::to_string(r.cameraRays().intersectionTests);
    row[26] = std::to_string(r.otherRaysLeafVisits());
    row[27] = std::to_string(r.otherRaysTests());
    const int decimals = table ? 2 : 4;
    const auto tests = &CRayKindCounts::intersectionTests;
    const auto hits = &CRayKindCounts::hitTests;
    row[28] = fixedDecimals(r.perRayInBox(CRayKind::shadow, tests), decimals);
    row[29] = fixedDecimals(r.perRayInBox(CRayKind::reflected, tests), decimals);
    row[30] = fixedDecimals(r.perRayInBox(CRayKind::camera, hits), decimals);
    row[31] = fixedDecimals(r.perRayInBox(CRayKind::shadow, hits), decimals);
    row[32] = fixedDecimals(r.perRayInBox(CRayKind::reflected, hits), decimals);
    const CRayKindCounts& cameraRays = r.cameraRays();
    const CRayKindCounts& shadow = r.statistics.kind(CRayKind::shadow);
    const CRayKindCounts& reflected = r.statistics.kind(CRayKind::reflected);
    const long long counts[] = {cameraRays.rays,         cameraRays.hitTests,        shadow.raysThroughBox,
                                shadow.leafsVisited,     shadow.intersectionTests,   shadow.hitTests,
                                reflected.rays,          reflected.raysThroughBox,   reflected.leafsVisited,
                                reflected.intersectionTests, reflected.hitTests};
    for (std::size_t c = 0; c < std::size(counts); ++c)
        row[33 + c] = std::to_string(counts[c]);
    const CUniformLineMeans& u = r.uniform;
    if (u.lines == 0) {
        for (std::size_t c = 44; c < treeColumnCount; ++c)
            row[c] = table ? "-" : "";
        return row;
    }
    row[44] = fixedDecimals(u.wholeBoxLeafVisits, decimals);
    row[45] = fixedDecimals(u.wholeBoxTests, decimals);
    row[46] = fixedDecimals(u.firstHitLeafVisits, decimals);
    row[47] = fixedDecimals(u.firstHitTests, decimals);
    row[48] = std::to_string(u.lines);
    row[49] = std::to_string(u.linesHitting);
    row[50] = fixedDecimals(u.wholeBoxTraversals, table ? 2 : 4);
    return row;
}

}  // namespace

std::string countHeader(const CBatchSettings& settings)
{
    const std::string nouns = countText(settings, &CSceneCount::noun);
    return nouns.find(' ') == std::string::npos ? nouns : "count";
}

namespace {

// The table's columns by how much a reader needs them, the most first: a
// narrow terminal shows those that fit, in the table's order. A column this
// list does not name (a newer one) comes after all of them, so that it is
// the first to go.
const char* const tablePriority[] = {
    "panels",   "leaf",      "depth",   "scene",      "split",     "isectTests", "leafVisits", "frameMs",
    "leaves",   "Mrays/s",   "buildMs", "camTests",   "predTests", "camVisits",  "predVisits", "objs/leaf",
    "frameMin", "frameMax",  "shadowRays", "shadeRays", "nodes",   "treeKB",     "deepest",    "empty",
    "refs",     "min/med/max", "shdTests", "rflTests", "camHits",  "shdHits",    "rflHits",    "ranks",
    "threads",
};

int priorityOf(const char* key)
{
    for (std::size_t p = 0; p < std::size(tablePriority); ++p)
        if (std::string(tablePriority[p]) == key)
            return int(p);
    return int(std::size(tablePriority));
}

using CCellSource = CTableLayout::CSource;

}  // namespace

CTableLayout::CTableLayout(const CBatchSettings& settings, bool ranked, std::size_t width)
{
    struct CCandidate {
        CShownColumn column;
        int priority;
    };
    std::vector<CCandidate> all;
    auto add = [&](std::string header, const CColumn& column, CCellSource source, std::size_t index) {
        CCandidate candidate;
        candidate.column.header = std::move(header);
        candidate.column.width = column.width;
        candidate.column.source = source;
        candidate.column.index = index;
        candidate.priority = priorityOf(column.tableHeader);
        all.push_back(std::move(candidate));
    };
    for (std::size_t c = 0; c < columnCount; ++c)
        add(c == 0 ? countHeader(settings) : std::string(columns[c].tableHeader), columns[c], CCellSource::frame, c);
    for (std::size_t c = 0; c < treeColumnCount; ++c)
        if (treeColumns[c].tableHeader != nullptr)
            add(treeColumns[c].tableHeader, treeColumns[c], CCellSource::tree, c);
    if (ranked)
        for (std::size_t c = 0; c < std::size(rankColumns); ++c)
            add(rankColumns[c].tableHeader, rankColumns[c], CCellSource::ranks, c);
    // The least needed go first, the later of equals first, while the row is
    // too wide; the setting's first three numbers always stay.
    const auto rowWidth = [&] {
        std::size_t total = 0;
        for (const CCandidate& candidate : all)
            total += std::size_t(candidate.column.width) + (total == 0 ? 0 : 1);
        return total;
    };
    while (rowWidth() > width && all.size() > 3) {
        std::size_t least = 0;
        for (std::size_t c = 0; c < all.size(); ++c)
            if (all[c].priority >= all[least].priority)
                least = c;
        if (all[least].priority <= 2)
            break;
        all.erase(all.begin() + std::ptrdiff_t(least));
    }
    for (const CCandidate& candidate : all)
        shown.push_back(candidate.column);
    hidden = columnCount + std::size_t(std::count_if(std::begin(treeColumns), std::end(treeColumns),
                                                     [](const CColumn& c) { return c.tableHeader != nullptr; })) +
             (ranked ? std::size(rankColumns) : 0) - shown.size();
}

CTableLayout::~CTableLayout() = default;

void printTableHeader(std::ostream& out, const CTableLayout& layout)
{
    for (std::size_t c = 0; c < layout.shown.size(); ++c)
        out << (c == 0 ? "" : " ") << std::setw(layout.shown[c].width) << layout.shown[c].header;
    out << std::endl;
}

void printTableRow(std::ostream& out, const CTableLayout& layout, const CSettingResult& result)
{
    const std::vector<std::string> frame = cells(result, 2);
    const std::vector<std::string> tree = treeFields(result, nullptr, true);
    const std::string ranks[] = {std::to_string(result.ranks), std::to_string(result.threads)};
    bool first = true;
    for (const CTableLayout::CShownColumn& column : layout.shown) {
        // A failed setting shows its three numbers and why; a result of no ranks no rank cells.
        if (result.failed() && !(column.source == CCellSource::frame && column.index < 3))
            continue;
        if (column.source == CCellSource::ranks && result.ranks == 0)
            continue;
        const std::string& text = column.source == CCellSource::frame  ? frame[column.index]
                                  : column.source == CCellSource::tree ? tree[column.index]
                                                                       : ranks[column.index];
        out << (first ? "" : " ") << std::setw(column.width) << text;
        first = false;
    }
    if (result.failed())
        out << "  failed: " << result.failure;
    out << std::endl;
}

std::vector<std::vector<std::string>> csvCells(const std::vector<CSettingResult>& results,
                                               const CBatchSettings& settings)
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
    for (const CColumn& column : treeColumns)
        header.push_back(column.csvHeader);
    header.insert(header.end(), std::begin(countCsvHeaders), std::end(countCsvHeaders));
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
        const std::vector<std::string> tree = treeFields(result, &settings, false);
        row.insert(row.end(), tree.begin(), tree.end());
        row.push_back(sceneCount(result.setting.scene).noun);
        table.push_back(row);
    }
    return table;
}

std::string csvText(const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    std::string text;
    // The loop keeps the returned table alive until it ends. Quoting happens only here, so other
    // callers of csvCells() get the plain text.
    for (const std::vector<std::string>& row : csvCells(results, settings)) {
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
    // Zero ranks means no MPI run and adds nothing. Each noun follows its own number, as in " on 4
    // ranks x 1 thread".
    if (result.ranks > 0)
        line += " on " + std::to_string(result.ranks) + (result.ranks == 1 ? " rank" : " ranks") + " x " +
                std::to_string(result.threads) + (result.threads == 1 ? " thread" : " threads");
    return line;
}
