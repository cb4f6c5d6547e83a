#include "batch/report/reportPage.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>

#include "batch/options/numberText.h"
#include "batch/options/sweep.h"
#include "batch/report/table.h"
#include "bsp/automaticDepth.h"
#include "bsp/treeStatistics.h"
#include "batch/options/sweptOptions.h"
#include "display/countScale.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"

std::string htmlEscape(const std::string& text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&#39;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

namespace {

// The mark of a page this program wrote, which a later report may replace.
const char* const generator = "<meta name=\"generator\" content=\"RayTracerBatch report\">";

// Sized for a window 1400 pixels wide: the table comes in groups of columns
// whose headers break at their underscores, each picture takes a quarter of
// the row.
const char* const style = R"(
body { font-family: "DejaVu Sans", sans-serif; margin: 1em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; }
p > img { max-width: 100%; height: auto; }
img.plot { width: 1000px; }
h3 { font-size: 1em; margin: 1.2em 0 0.4em; }
table.numbers { font-size: 0.7em; max-width: 100%; }
table.numbers td, table.numbers th { border: 1px solid #bbb; padding: 0.15em 0.3em; text-align: right; }
table.numbers th { background: #eee; font-weight: normal; }
table.numbers td { white-space: nowrap; }
table.numbers td.text { white-space: normal; text-align: left; min-width: 16em; }
table.settings td { padding: 0.1em 0.8em 0.1em 0; vertical-align: top; }
table.settings code { white-space: pre-wrap; word-break: break-all; }
table.pictures { table-layout: fixed; width: 100%; }
table.pictures col.setting { width: 9em; }
table.pictures td, table.pictures th { padding: 0.3em 0.6em 0.3em 0; vertical-align: top; text-align: left; }
table.pictures th.setting { white-space: nowrap; font-weight: normal; }
table.pictures img { max-width: 100%; max-height: 260px; height: auto; border: 1px solid #ccc; }
table.pictures .caption { font-size: 0.85em; color: #333; }
table.trees td, table.trees th { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: right; }
table.trees th { background: #eee; }
table.rules { table-layout: fixed; width: 100%; }
table.rules col.what { width: 15em; }
table.rules th, table.rules td { padding: 0.2em 0.6em 0.2em 0; vertical-align: top; text-align: left; }
table.rules th { font-weight: normal; color: #444; }
table.rules th.rule { font-weight: bold; color: #222; font-size: 1.05em; border-bottom: 1px solid #bbb; }
table.rules td.figure { font-variant-numeric: tabular-nums; }
table.rules img { max-width: 100%; height: auto; border: 1px solid #ccc; }
table.rules .caption { font-size: 0.85em; color: #333; }
table.histogram { border-collapse: collapse; margin: 0 auto; }
table.histogram td { border: none; padding: 0 1px; vertical-align: bottom; text-align: center; font-size: 0.7em; }
table.histogram .bar { display: block; width: 14px; margin: 0 auto; background: #3b528b; }
table.histogram .count { display: block; color: #555; }
.missing { display: inline-block; height: 190px; width: 90%; border: 1px dashed #c00; color: #c00; }
.note { color: #555; }
)";

// The CSV's columns in groups that each fit the page: every group repeats the
// columns that name a setting; a column no group names joins the last.
const char* const settingColumns[] = {"scene", "panels", "leaf_size", "depth", "split"};
const struct {
    const char* title;
    std::vector<const char*> columns;
} tableGroups[] = {
    {"Frame costs",
     {"leaves", "avg_objects_per_leaf", "shade_rays", "shadow_rays", "intersection_tests", "leaf_visits", "frame_ms",
      "frame_min_ms", "frame_max_ms", "counted_frame_ms", "mrays_per_s", "failure"}},
    {"Tree shape, memory and build",
     {"nodes", "empty_leaves", "deepest_leaf", "references", "objects_per_leaf_min", "objects_per_leaf_median",
      "objects_per_leaf_max", "leaf_size_histogram", "tree_bytes", "packet_bytes", "build_ms", "build_min_ms",
      "build_max_ms"}},
    {"Predicted against measured",
     {"predicted_traversals", "predicted_sah_cost", "predicted_leaf_visits", "camera_leaf_visits_per_ray",
      "predicted_tests", "camera_tests_per_ray", "camera_rays_in_box", "camera_leaf_visits",
      "camera_intersection_tests", "other_rays_leaf_visits", "other_rays_intersection_tests"}},
    {"By kind of ray, per ray in the scene box",
     {"camera_rays", "camera_hits_per_ray", "camera_hit_tests", "shadow_tests_per_ray", "shadow_hits_per_ray",
      "reflected_tests_per_ray", "reflected_hits_per_ray"}},
    {"Counts by kind of ray",
     {"shadow_rays_in_box", "shadow_leaf_visits", "shadow_intersection_tests", "shadow_hit_tests", "reflected_rays",
      "reflected_rays_in_box", "reflected_leaf_visits", "reflected_intersection_tests", "reflected_hit_tests"}},
    {"Run", {"width", "height", "threads", "frames", "seed", "sah_traversal", "sah_intersection", "sah_empty_bonus",
             "automatic_depth"}},
};

// The table as the CSV holds it, in groups of columns: per group, header
// cells, then one row per setting.
void writeTable(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    const std::vector<std::vector<std::string>> cells = csvCells(results, settings);
    const std::vector<std::string>& header = cells[0];
    auto columnOf = [&](const char* name) {
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t groupCount = std::size(tableGroups);
    std::vector<std::vector<std::size_t>> groups(groupCount);
    std::vector<bool> placed(header.size(), false);
    for (const char* name : settingColumns)
        if (columnOf(name) < header.size())
            placed[columnOf(name)] = true;
    for (std::size_t g = 0; g < groupCount; ++g) {
        for (const char* name : tableGroups[g].columns) {
            const std::size_t c = columnOf(name);
            if (c < header.size() && !placed[c]) {
                groups[g].push_back(c);
                placed[c] = true;
            }
        }
    }
    for (std::size_t c = 0; c < header.size(); ++c)
        if (!placed[c])
            groups.back().push_back(c);

    for (std::size_t g = 0; g < groupCount; ++g) {
        std::vector<std::size_t> columns;
        for (const char* name : settingColumns)
            if (columnOf(name) < header.size())
                columns.push_back(columnOf(name));
        columns.insert(columns.end(), groups[g].begin(), groups[g].end());
        page << "<h3>" << tableGroups[g].title << "</h3>\n<table class=\"numbers\">\n";
        for (std::size_t r = 0; r < cells.size(); ++r) {
            page << "<tr>";
            for (const std::size_t c : columns) {
                std::string text = htmlEscape(cells[r][c]);
                if (r == 0) {
                    // A long name may break after each underscore.
                    for (std::size_t at = text.find('_'); at != std::string::npos; at = text.find('_', at + 6))
                        text.insert(at + 1, "<wbr>");
                    page << "<th>" << text << "</th>";
                } else {
                    // Words wrap in the failure's text; the histogram breaks after its separators.
                    if (header[c] == "leaf_size_histogram")
                        for (std::size_t at = text.find(';'); at != std::string::npos; at = text.find(';', at + 6))
                            text.insert(at + 1, "<wbr>");
                    page << (header[c] == "failure" ? "<td class=\"text\">" : "<td>") << text << "</td>";
                }
            }
            page << "</tr>\n";
        }
        page << "</table>\n";
    }
}

// "fence 500<br>leaf 5<br>depth 20", and the rule once the run names one.
std::string settingCell(const CTreeSetting& setting, const CBatchSettings& settings)
{
    return settingText(setting, "<br>", namesSplitRule(settings));
}

std::string kilobytes(std::size_t bytes) { return fixedDecimals(double(bytes) / 1024.0, 1) + " KB"; }

// The leaf sizes as a small bar chart: a bar per bin, as high as its share of
// the fullest bin, with the bin's sizes beneath and its count on hovering.
void writeHistogram(std::ostream& page, const std::vector<long long>& bins)
{
    long long most = 1;
    for (const long long n : bins)
        most = std::max(most, n);
    page << "<table class=\"histogram\"><tr>";
    for (std::size_t b = 0; b < bins.size(); ++b)
        page << "<td title=\"" << bins[b] << " leaves\"><span class=\"count\">" << bins[b]
             << "</span><span class=\"bar\" style=\"height:" << (bins[b] == 0 ? 0 : 1 + 40 * bins[b] / most)
             << "px\"></span></td>";
    page << "</tr><tr>";
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const int first = leafSizeBinFirst(int(b));
        const int last = leafSizeBinLast(int(b));
        page << "<td>" << first << (last > first ? "&ndash;" + std::to_string(last) : std::string()) << "</td>";
    }
    page << "</tr></table>";
}

// Every setting's tree: its shape, memory and build, the histogram of its
// leaf sizes, and its predicted against its measured cost per camera ray.
void writeTrees(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    page << "<h2>Trees</h2>\n<p class=\"note\">Predicted: the expected leaf visits and tests of a ray through the "
            "scene box, from each cell's share of the box's surface area, for rays spread evenly over all lines "
            "that meet it and followed through the whole box. Measured: the frame's camera rays that met the "
            "box, which stop at their first hit.</p>\n";
    page << "<div class=\"pictures\"><table class=\"trees\">\n<tr><th>setting</th><th>nodes</th>"
            "<th>leaves</th><th>empty</th><th>deepest leaf</th><th>references</th>"
            "<th>objects per leaf<br>min / median / max</th><th>leaves by size</th><th>memory<br>tree / packet copy</th>"
            "<th>build</th><th>leaf visits per camera ray<br>predicted / measured</th>"
            "<th>tests per camera ray<br>predicted / measured</th></tr>\n";
    for (const CSettingResult& r : results) {
        page << "<tr><th class=\"setting\">" << settingCell(r.setting, settings) << "</th>";
        if (r.failed()) {
            page << "<td colspan=\"11\">failed: " << htmlEscape(r.failure) << "</td></tr>\n";
            continue;
        }
        const CTreeStatistics& t = r.tree;
        page << "<td>" << t.nodes << "</td><td>" << t.leaves << "</td><td>" << t.emptyLeaves << "</td><td>"
             << t.deepestLeaf << "</td><td>" << t.references << "</td><td>" << t.fewestObjects << " / "
             << shortNumber(t.medianObjects) << " / " << t.mostObjects << "</td><td>";
        writeHistogram(page, t.leafSizes);
        page << "</td><td>" << kilobytes(t.memoryBytes) << " / "
             << (r.packetBytes > 0 ? kilobytes(r.packetBytes) : std::string("none")) << "</td><td>"
             << fixedDecimals(r.buildMs, 2) << " ms</td><td>" << fixedDecimals(t.predictedLeafVisits, 2) << " / "
             << fixedDecimals(r.cameraLeafVisitsPerRay(), 2) << "</td><td>" << fixedDecimals(t.predictedTests, 2) << " / "
             << fixedDecimals(r.cameraTestsPerRay(), 2) << "</td></tr>\n";
    }
    page << "</table></div>\n";
}

// Every setting's costs by kind of ray, per ray of the kind that met the
// scene box, with the tests that found a hit.
void writeRayKinds(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    page << "<h2>Costs by kind of ray</h2>\n<p class=\"note\">Per ray of each kind that met the scene box: "
            "camera rays (one per pixel), shadow rays (one per hit and light) and reflected rays (of mirrors, at "
            "every depth). A test found a hit when the object's intersection test returned one, whether or not "
            "it became the nearest hit and whether or not it lay within the ray's part of the leaf.</p>\n";
    page << "<div class=\"pictures\"><table class=\"trees\">\n<tr><th>setting</th>"
            "<th>rays in the box<br>camera / shadow / reflected</th>"
            "<th>leaf visits per ray<br>camera / shadow / reflected</th>"
            "<th>tests per ray<br>camera / shadow / reflected</th>"
            "<th>tests that found a hit per ray<br>camera / shadow / reflected</th>"
            "<th>tests that found a hit<br>of all tests</th></tr>\n";
    const CRayKind kinds[] = {CRayKind::camera, CRayKind::shadow, CRayKind::reflected};
    const auto perKind = [&](const CSettingResult& r, long long CRayKindCounts::*count) {
        std::string cell;
        for (const CRayKind kind : kinds)
            cell += (cell.empty() ? "" : " / ") + fixedDecimals(r.perRayInBox(kind, count), 2);
        return cell;
    };
    for (const CSettingResult& r : results) {
        page << "<tr><th class=\"setting\">" << settingCell(r.setting, settings) << "</th>";
        if (r.failed()) {
            page << "<td colspan=\"5\">failed: " << htmlEscape(r.failure) << "</td></tr>\n";
            continue;
        }
        std::string rays;
        for (const CRayKind kind : kinds)
            rays += (rays.empty() ? "" : " / ") + std::to_string(r.statistics.kind(kind).raysThroughBox);
        const long long tests = r.statistics.intersectionTests;
        page << "<td>" << rays << "</td><td>" << perKind(r, &CRayKindCounts::leafsVisited) << "</td><td>"
             << perKind(r, &CRayKindCounts::intersectionTests) << "</td><td>" << perKind(r, &CRayKindCounts::hitTests)
             << "</td><td>"
             << (tests > 0 ? fixedDecimals(100.0 * double(r.statistics.hitTests()) / double(tests), 1) + " %"
                           : std::string("none"))
             << "</td></tr>\n";
    }
    page << "</table></div>\n";
}

const CReportPictures* picturesOf(const std::vector<CReportPictures>& pictures, const CTreeSetting& setting)
{
    for (const CReportPictures& found : pictures)
        if (found.setting == setting)
            return &found;
    return nullptr;
}

void writePicture(std::ostream& page, const std::string& file, const std::string& what,
                  const std::string& caption = "", std::size_t columns = 1);
std::string countCaption(long long total, long long most, long long pixels);

// A figure of the rules' comparison: its name, its text for a result, its
// value where less is better (to mark the least), and whether it has one.
struct CRuleFigure {
    const char* name;
    std::string (*text)(const CSettingResult&);
    double (*value)(const CSettingResult&);
};

const CRuleFigure ruleFigures[] = {
    {"leaves (empty)",
     [](const CSettingResult& r) { return std::to_string(r.leaves) + " (" + std::to_string(r.tree.emptyLeaves) + ")"; },
     nullptr},
    {"deepest leaf", [](const CSettingResult& r) { return std::to_string(r.tree.deepestLeaf); }, nullptr},
    {"objects per leaf, min / median / max",
     [](const CSettingResult& r) {
         return std::to_string(r.tree.fewestObjects) + " / " + shortNumber(r.tree.medianObjects) + " / " +
                std::to_string(r.tree.mostObjects);
     },
     nullptr},
    {"tree memory", [](const CSettingResult& r) { return kilobytes(r.tree.memoryBytes); },
     [](const CSettingResult& r) { return double(r.tree.memoryBytes); }},
    {"build", [](const CSettingResult& r) { return fixedDecimals(r.buildMs, 2) + " ms"; },
     [](const CSettingResult& r) { return r.buildMs; }},
    {"frame", [](const CSettingResult& r) { return fixedDecimals(r.frameMs, 2) + " ms"; },
     [](const CSettingResult& r) { return r.frameMs; }},
    {"leaf visits, all rays", [](const CSettingResult& r) { return std::to_string(r.statistics.leafsVisited); },
     [](const CSettingResult& r) { return double(r.statistics.leafsVisited); }},
    {"tests, all rays", [](const CSettingResult& r) { return std::to_string(r.statistics.intersectionTests); },
     [](const CSettingResult& r) { return double(r.statistics.intersectionTests); }},
    {"leaf visits per camera ray (predicted)",
     [](const CSettingResult& r) {
         return fixedDecimals(r.cameraLeafVisitsPerRay(), 2) + " (" + fixedDecimals(r.tree.predictedLeafVisits, 2) +
                ")";
     },
     [](const CSettingResult& r) { return r.cameraLeafVisitsPerRay(); }},
    {"tests per camera ray (predicted)",
     [](const CSettingResult& r) {
         return fixedDecimals(r.cameraTestsPerRay(), 2) + " (" + fixedDecimals(r.tree.predictedTests, 2) + ")";
     },
     [](const CSettingResult& r) { return r.cameraTestsPerRay(); }},
};

// One row of the rules' pictures: each rule's picture of one kind, with its
// caption as text.
template <typename Picture>
void writeRulePictures(std::ostream& page, const char* what, const std::vector<const CSettingResult*>& group,
                       const std::vector<CReportPictures>& pictures, Picture pictureOf)
{
    page << "<tr><th>" << what << "</th>";
    for (const CSettingResult* r : group) {
        if (r->failed()) {
            page << "<td></td>";
            continue;
        }
        const CReportPictures* p = picturesOf(pictures, r->setting);
        const auto [file, caption] = pictureOf(*r, p != nullptr ? *p : CReportPictures{});
        writePicture(page, file, std::string(what) + " under " + splitRuleName(r->setting.split), caption);
    }
    page << "</tr>\n";
}

// The same scene and numbers under each split rule, in a column each: the
// figures (the least of each cost in bold), the cost pictures each beside the
// other rule's of its kind, and under them all the trees in one picture.
void writeRuleComparison(std::ostream& page, const std::vector<CSettingResult>& results,
                         const std::vector<CReportPictures>& pictures, const CBatchSettings& settings)
{
    if (settings.splits.size() < 2)
        return;
    page << "<h2>Rule against rule</h2>\n<p class=\"note\">The same scene and numbers under each split rule, "
            "side by side; in bold the least of each cost. "
         << (settings.costRange == CCostRange::sweep ? "The cost pictures share one colour range, the run's."
                                                     : "Each cost picture has its own colour range (--cost-range own).")
         << "</p>\n";
    std::vector<bool> shown(results.size(), false);
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (shown[i])
            continue;
        std::vector<const CSettingResult*> group;
        for (std::size_t j = i; j < results.size(); ++j) {
            CTreeSetting same = results[j].setting;
            same.split = results[i].setting.split;
            if (same == results[i].setting) {
                group.push_back(&results[j]);
                shown[j] = true;
            }
        }
        const CTreeSetting& numbers = results[i].setting;
        page << "<h3>" << settingText(numbers, ", ", false) << "</h3>\n";
        const CSettingResult* fewest = nullptr;
        for (const CSettingResult* r : group)
            if (!r->failed() && (fewest == nullptr || r->statistics.intersectionTests < fewest->statistics.intersectionTests))
                fewest = r;
        if (fewest != nullptr)
            page << "<p>Fewest tests: " << splitRuleName(fewest->setting.split) << ".</p>\n";

        page << "<table class=\"rules\">\n<colgroup><col class=\"what\">";
        for (std::size_t k = 0; k < group.size(); ++k)
            page << "<col>";
        page << "</colgroup>\n<tr><th></th>";
        for (const CSettingResult* r : group)
            page << "<th class=\"rule\">" << splitRuleName(r->setting.split) << "</th>";
        page << "</tr>\n";
        for (const CRuleFigure& figure : ruleFigures) {
            // The least is marked where two rules or more have the figure.
            double least = 0.0;
            int valued = 0;
            for (const CSettingResult* r : group)
                if (!r->failed() && figure.value != nullptr && (valued++ == 0 || figure.value(*r) < least))
                    least = figure.value(*r);
            page << "<tr><th>" << figure.name << "</th>";
            for (const CSettingResult* r : group) {
                if (r->failed()) {
                    page << "<td class=\"figure\">failed: " << htmlEscape(r->failure) << "</td>";
                    continue;
                }
                const bool mark = valued > 1 && figure.value(*r) == least;
                page << "<td class=\"figure\">" << (mark ? "<b>" : "") << figure.text(*r) << (mark ? "</b>" : "")
                     << "</td>";
            }
            page << "</tr>\n";
        }
        const auto count = [](const CSettingResult& r, long long total, long long most) {
            return countCaption(total, most, static_cast<long long>(r.width) * r.height);
        };
        writeRulePictures(page, "tests per pixel", group, pictures, [&](const CSettingResult& r, const CReportPictures& p) {
            return std::pair{p.tests, "tests: " + count(r, r.statistics.intersectionTests, p.mostTests)};
        });
        writeRulePictures(page, "leaf visits per pixel", group, pictures,
                          [&](const CSettingResult& r, const CReportPictures& p) {
                              return std::pair{p.leafs,
                                               "leaf visits: " + count(r, r.statistics.leafsVisited, p.mostLeafVisits)};
                          });
        // Each rule's tree picture holds every rule's tree, its own first: the first rule's shows them all.
        const CReportPictures* trees = nullptr;
        std::string leaves;
        for (const CSettingResult* r : group) {
            if (r->failed())
                continue;
            const CReportPictures* p = picturesOf(pictures, r->setting);
            if (trees == nullptr && p != nullptr && !p->tree.empty())
                trees = p;
            leaves += (leaves.empty() ? "" : ", ") + std::string(splitRuleName(r->setting.split)) + " " +
                      std::to_string(r->leaves) + " leaves";
        }
        page << "<tr><th>trees</th>";
        writePicture(page, trees != nullptr ? trees->tree : std::string(), "tree picture",
                     "a row per rule from above and from the side, on one fill scale: " + leaves, group.size());
        page << "</tr>\n";
        page << "</table>\n";
    }
}

// A thumbnail linking to its full size, with what its own caption says as
// text, which the thumbnail is too small to show.
void writePicture(std::ostream& page, const std::string& file, const std::string& what, const std::string& caption,
                  std::size_t columns)
{
    page << (columns > 1 ? "<td colspan=\"" + std::to_string(columns) + "\">" : std::string("<td>"));
    if (file.empty())
        page << "<span class=\"missing\">" << htmlEscape(what) << " not written</span>";
    else
        page << "<a href=\"" << htmlEscape(file) << "\"><img src=\"" << htmlEscape(file) << "\" alt=\""
             << htmlEscape(what) << "\"></a>";
    if (!file.empty() && !caption.empty())
        page << "<br><span class=\"caption\">" << htmlEscape(caption) << "</span>";
    page << "</td>";
}

// "mean 4.29 per pixel, most 57, total 257361"
std::string countCaption(long long total, long long most, long long pixels)
{
    std::ostringstream text;
    text.precision(3);
    text << "total " << total << ", mean " << (pixels > 0 ? double(total) / double(pixels) : 0.0)
         << " per pixel, most " << most;
    return text.str();
}

}  // namespace

bool holdsEarlierReport(const std::string& folder)
{
    std::ifstream page(folder + "/index.html");
    std::string line;
    for (int lines = 0; lines < 8 && std::getline(page, line); ++lines)
        if (line == generator)
            return true;
    return false;
}

std::string reportHtml(const CReportRun& run, const CBatchSettings& settings,
                       const std::vector<CSettingResult>& results, const std::vector<CReportPictures>& pictures,
                       const std::string& plotFile, const std::string& plotNote, const CReportDifference& difference)
{
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" << generator << "\n"
         << "<title>RayTracerBatch report</title>\n<style>" << style << "</style>\n</head>\n<body>\n";
    page << "<h1>RayTracerBatch: the cost of " << results.size() << (results.size() == 1 ? " setting" : " settings")
         << "</h1>\n";

    page << "<h2>Settings</h2>\n<table class=\"settings\">\n";
    auto names = [](const auto& values, const auto& nameOf) {
        std::string text;
        for (const auto v : values)
            text += (text.empty() ? "" : ", ") + std::string(nameOf(v));
        return text;
    };
    auto list = [](const std::vector<int>& values) {
        std::string text;
        for (const int v : values)
            text += (text.empty() ? "" : ", ") + std::to_string(v);
        return text;
    };
    page << "<tr><td>command line</td><td><code>" << htmlEscape(run.commandLine) << "</code></td></tr>\n";
    std::vector<std::pair<std::string, std::string>> rows = {
        {"version", run.version},
        {"date", run.date},
        {"machine", std::to_string(run.machineThreads) + " hardware threads"},
        {"image size", std::to_string(settings.width) + " x " + std::to_string(settings.height) + " pixels"},
        {"scene", names(settings.scenes, [](CSceneKind kind) { return sceneKindName(kind); })},
        {"seed of the random scenes", std::to_string(settings.seed)}};
    for (std::size_t k = 0; k < settings.scenes.size(); ++k)
        if (const CModelMesh* model = modelOfScene(settings.scenes[k]))
            if (std::find(settings.scenes.begin(), settings.scenes.begin() + long(k), settings.scenes[k]) ==
                settings.scenes.begin() + long(k))
                rows.emplace_back("model " + model->name, modelDescription(*model));
    const auto point = [](const std::optional<std::array<float, 3>>& p, const char* otherwise) {
        return p ? shortNumber((*p)[0]) + "," + shortNumber((*p)[1]) + "," + shortNumber((*p)[2])
                 : std::string(otherwise);
    };
    rows.emplace_back("camera", "eye " + point(settings.eye, "the scene's own") + ", looking at " +
                                    point(settings.lookAt, "the scene's own") + ", field of view " +
                                    shortNumber(settings.camera.fov) +
                                    " degrees (a model's own view is fitted to its box)");
    rows.emplace_back("light", point(settings.light, "the scene's own (a model's: over the camera's shoulder)"));
    for (const CSweptOption& option : sweptOptions)
        rows.emplace_back(option.name, list(settings.*option.values));
    if (settings.automaticDepth)
        rows.back().second = std::string("auto: ") + automaticDepthRule;
    rows.insert(rows.end(), {
        {"split rule", names(settings.splits, splitRuleName)},
        {"surface area heuristic costs", "traversal " + shortNumber(settings.sahCosts.traversal) + ", intersection " +
                                             shortNumber(settings.sahCosts.intersection) + ", empty bonus " +
                                             shortNumber(settings.sahCosts.emptyBonus)},
        {"frames per setting", std::to_string(settings.frames) + " (times: the median, the fewest and the most)"},
        {"threads", std::to_string(settings.threads)},
        {"cost colour scale", std::string(scaleName(settings.costScale)) +
                                  (settings.costRange == CCostRange::sweep ? ", one range for every setting of the run"
                                                                           : ", each picture its own range")},
        {"tree picture shows", settings.treeView == CTreeView::camera ? "what the camera sees" : "the whole scene"},
    });
    for (const auto& [name, value] : rows)
        page << "<tr><td>" << name << "</td><td>" << htmlEscape(value) << "</td></tr>\n";
    page << "</table>\n";

    page << "<h2>Table</h2>\n";
    writeTable(page, results, settings);
    page << "<p class=\"note\">Leaf visits and intersection tests count camera, shadow and reflected rays "
            "together; the columns led by cam, shd and rfl, and the costs by kind of ray below, split them. The timed frames keep no per-pixel counts; one more frame keeps them for the pictures, "
            "timed apart (counted_frame_ms).</p>\n";

    page << "<h2>Plot</h2>\n";
    if (!plotFile.empty())
        page << "<p><img class=\"plot\" src=\"" << htmlEscape(plotFile) << "\" alt=\"plot of the sweep\"></p>\n";
    else
        page << "<p class=\"note\">" << htmlEscape(plotNote) << "</p>\n";

    if (!difference.leafs.empty() || !difference.tests.empty()) {
        page << "<h2>Difference</h2>\n<p class=\"note\">The second setting's counts less the first's, pixel by "
                "pixel: red where it makes more, blue where fewer.</p>\n<table class=\"pictures\"><tr>";
        writePicture(page, difference.leafs, "difference of leaf visits");
        writePicture(page, difference.tests, "difference of tests");
        page << "</tr></table>\n";
    }

    page << "<h2>Pictures</h2>\n<p class=\"note\">Per setting: the image, leaf visits per pixel, intersection "
            "tests per pixel, and the tree from above and from the side. Each picture links to its full size.";
    const CSettingResult* most = nullptr;
    for (const CSettingResult& r : results)
        if (!r.failed() && (most == nullptr || r.statistics.intersectionTests > most->statistics.intersectionTests))
            most = &r;
    if (settings.costRange == CCostRange::sweep && results.size() > 1 && most != nullptr)
        page << " The cost pictures share one colour range, up to the run's most per pixel; the most tests in all "
                "come from "
             << htmlEscape(settingLabel(most->setting, settings)) << ".";
    page << "</p>\n";
    page << "<div class=\"pictures\"><table class=\"pictures\">\n<colgroup><col class=\"setting\"><col><col><col><col></colgroup>\n"
         << "<tr><th>setting</th><th>image</th><th>leaf visits per pixel</th><th>tests per pixel</th>"
         << "<th>tree from above and from the side</th></tr>\n";
    for (const CSettingResult& r : results) {
        CReportPictures p;
        if (const CReportPictures* found = picturesOf(pictures, r.setting))
            p = *found;
        page << "<tr><th class=\"setting\"><b>" << settingCell(r.setting, settings) << "</b>";
        if (r.failed()) {
            page << "</th><td colspan=\"4\">failed: " << htmlEscape(r.failure) << "</td></tr>\n";
            continue;
        }
        page << "<br><span class=\"note\">" << r.leaves << " leaves<br>"
             << r.statistics.leafsVisited << " leaf visits<br>" << r.statistics.intersectionTests
             << " tests</span></th>";
        const long long pixels = static_cast<long long>(r.width) * r.height;
        writePicture(page, p.image, "image", std::to_string(r.width) + " x " + std::to_string(r.height) + " pixels");
        writePicture(page, p.leafs, "leaf visits",
                     "leaf visits: " + countCaption(r.statistics.leafsVisited, p.mostLeafVisits, pixels));
        writePicture(page, p.tests, "tests",
                     "tests: " + countCaption(r.statistics.intersectionTests, p.mostTests, pixels));
        writePicture(page, p.tree, "tree picture",
                     std::to_string(r.leaves) + " leaves, " +
                         (settings.treeView == CTreeView::camera ? "as far as the camera sees" : "the whole scene"));
        page << "</tr>\n";
    }
    page << "</table></div>\n";
    writeRuleComparison(page, results, pictures, settings);
    writeTrees(page, results, settings);
    writeRayKinds(page, results, settings);
    page << "</body>\n</html>\n";
    return page.str();
}
