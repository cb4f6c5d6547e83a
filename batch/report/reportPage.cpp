/*
 * Builds the HTML report of a sweep as one string. reportHtml sends the settings, the grouped
 * table, the plot, the difference pictures, the comparison of split rules, the pictures and the
 * leaf size charts to one stream, in that order; the helpers append to that stream or return
 * fragments and keep no state between calls. The comparison and the pictures both walk ruleGroups,
 * which needs results that differ only in their rule to stand next to each other. In those
 * sections a failed setting keeps its place and shows its failure text. holdsEarlierReport
 * recognises such a page again by its generator line.
 */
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

// Makes text fit for element content and for attributes in either kind of quote. It reads the
// input once, character by character, so the ampersand of an entity it has just added is not
// escaped again. Applying it twice does change the text: "<" becomes "&lt;" and then "&amp;lt;".
// Bytes outside the five cases, UTF-8 sequences included, pass through as they are.
std::string htmlEscape(const std::string& text)
{
    std::string escaped;
    // A lower bound, as the result has at least the input's length; the string grows further when
    // characters are replaced.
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
img.plot { width: 100%; height: auto; }
details > summary { cursor: pointer; font-weight: bold; margin: 1.2em 0 0.4em; }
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
// Titles and notes go into the page unescaped, so they must be valid HTML as written. Within a
// group the columns appear in the order listed here, not in the CSV's, and a column goes to the
// first group that names it.
const struct {
    const char* title;
    std::vector<const char*> columns;
    // Stays null for a group that needs no explanation, and writeTable then leaves the paragraph
    // out.
    const char* note = nullptr;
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
      "camera_intersection_tests", "other_rays_leaf_visits", "other_rays_intersection_tests"},
     "Predicted: the expected leaf visits and tests of a ray through the scene box, from each cell's share of the "
     "box's surface area, for rays spread evenly over all lines that meet it and followed through the whole box. "
     "Measured: the frame's camera rays that met the box, which stop at their first hit."},
    {"By kind of ray, per ray in the scene box",
     {"camera_rays", "camera_hits_per_ray", "camera_hit_tests", "shadow_tests_per_ray", "shadow_hits_per_ray",
      "reflected_tests_per_ray", "reflected_hits_per_ray"},
     "Per ray of each kind that met the scene box: camera rays (one per pixel), shadow rays (one per hit and "
     "light) and reflected rays (of mirrors, at every depth). A test found a hit when the object's intersection "
     "test returned one, whether or not it became the nearest hit and whether or not it lay within the ray's part "
     "of the leaf."},
    {"Counts by kind of ray",
     {"shadow_rays_in_box", "shadow_leaf_visits", "shadow_intersection_tests", "shadow_hit_tests", "reflected_rays",
      "reflected_rays_in_box", "reflected_leaf_visits", "reflected_intersection_tests", "reflected_hit_tests"}},
    {"Uniform lines through the scene box, per line",
     {"predicted_leaf_visits", "uniform_whole_box_leaf_visits_per_line", "uniform_first_hit_leaf_visits_per_line",
      "predicted_tests", "uniform_whole_box_tests_per_line", "uniform_first_hit_tests_per_line",
      "predicted_traversals", "uniform_whole_box_traversals_per_line", "uniform_lines", "uniform_lines_hitting"}},
    {"Run", {"width", "height", "threads", "frames", "seed", "sah_traversal", "sah_intersection", "sah_empty_bonus",
             "automatic_depth"}},
};

// The table as the CSV holds it, in groups of columns: per group, header
// cells, then one row per setting.
void writeTable(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    // Row 0 holds the column names and the rows after it the settings, so the names and the values
    // below share one column index.
    const std::vector<std::vector<std::string>> cells = csvCells(results, settings);
    const std::vector<std::string>& header = cells[0];
    // Gives header.size() for a name the header lacks, so a result must be compared with that size
    // before it is used as an index.
    auto columnOf = [&](const char* name) {
        return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
    };
    const std::size_t groupCount = std::size(tableGroups);
    std::vector<std::vector<std::size_t>> groups(groupCount);
    // A column marked here is not handed to a group any more. This keeps a column from being shown
    // twice and tells the last loop which ones are left over.
    std::vector<bool> placed(header.size(), false);
    // The failure's column only when a setting failed.
    if (std::none_of(results.begin(), results.end(), [](const CSettingResult& r) { return r.failed(); }))
        placed[columnOf("failure")] = true;
    // The setting columns count as placed from the start, because they are put in front of every
    // group when it is written and must not turn up again among its own columns or the leftovers.
    for (const char* name : settingColumns)
        if (columnOf(name) < header.size())
            placed[columnOf(name)] = true;
    // Names that the header lacks are passed over, so a group may list a column that a given table
    // does not have.
    for (std::size_t g = 0; g < groupCount; ++g) {
        for (const char* name : tableGroups[g].columns) {
            const std::size_t c = columnOf(name);
            if (c < header.size() && !placed[c]) {
                groups[g].push_back(c);
                placed[c] = true;
            }
        }
    }
    // Leftovers keep the header's order. A column newly added to the CSV thus shows up in the
    // report even before a group names it.
    for (std::size_t c = 0; c < header.size(); ++c)
        if (!placed[c])
            groups.back().push_back(c);

    // The second pass writes what the first one sorted. It has to come after the leftovers are
    // dealt out, as they belong to the last group.
    for (std::size_t g = 0; g < groupCount; ++g) {
        std::vector<std::size_t> columns;
        for (const char* name : settingColumns)
            if (columnOf(name) < header.size())
                columns.push_back(columnOf(name));
        columns.insert(columns.end(), groups[g].begin(), groups[g].end());
        // The first group is open, the others fold.
        if (g == 0)
            page << "<h3>" << tableGroups[g].title << "</h3>\n";
        else
            page << "<details><summary>" << tableGroups[g].title << "</summary>\n";
        if (tableGroups[g].note != nullptr)
            page << "<p class=\"note\">" << tableGroups[g].note << "</p>\n";
        page << "<table class=\"numbers\">\n";
        for (std::size_t r = 0; r < cells.size(); ++r) {
            page << "<tr>";
            for (const std::size_t c : columns) {
                // Escaping comes before the break marks are inserted; the other way round the
                // marks' own angle brackets would be escaped and appear as text.
                std::string text = htmlEscape(cells[r][c]);
                // The search resumes at at + 6 because the mark's five characters now follow the
                // separator. In "a_b" the underscore is at 1, the mark fills 2 to 6 and the b
                // moves to 7, which is where the next search starts.
                if (r == 0) {
                    // The first column counts what the run's scenes hold.
                    if (header[c] == "panels")
                        text = htmlEscape(countText(settings, &CSceneCount::noun));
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
        // Closes the fold that the groups after the first opened; the first has a plain heading
        // and nothing to close.
        page << "</table>\n" << (g == 0 ? "" : "</details>\n");
    }
}

// "fence 500<br>leaf 5<br>depth 20", and the rule once the run names one.
std::string settingCell(const CTreeSetting& setting, const CBatchSettings& settings)
{
    // The result is markup, since its separator is a tag, and must be written as it is: escaping
    // it would show the tag as text.
    return settingText(setting, "<br>", namesSplitRule(settings));
}

// Counts 1024 bytes to the kilobyte and keeps one decimal, so 1536 bytes read "1.5 KB".
std::string kilobytes(std::size_t bytes) { return fixedDecimals(double(bytes) / 1024.0, 1) + " KB"; }

// The leaf sizes as a small bar chart: a bar per bin, as high as its share of
// the fullest bin, with the bin's sizes beneath and its count on hovering.
void writeHistogram(std::ostream& page, const std::vector<long long>& bins)
{
    // Starts at 1 rather than 0 so that the division for the bar heights holds even when every bin
    // is empty.
    long long most = 1;
    for (const long long n : bins)
        most = std::max(most, n);
    page << "<table class=\"histogram\"><tr>";
    // The height is worked out in whole numbers: the fullest bin gets 1 + 40 = 41 pixels and an
    // empty one 0. The added pixel keeps a small bin visible: 3 leaves beside a fullest bin of 200
    // give 40 * 3 / 200 = 0, and so a bar of 1 pixel.
    for (std::size_t b = 0; b < bins.size(); ++b)
        page << "<td title=\"" << bins[b] << " leaves\"><span class=\"count\">" << bins[b]
             << "</span><span class=\"bar\" style=\"height:" << (bins[b] == 0 ? 0 : 1 + 40 * bins[b] / most)
             << "px\"></span></td>";
    page << "</tr><tr>";
    // The second row labels the bars and must have as many cells as the first. A bin that covers a
    // single size shows that number alone, a wider one its first and last size joined by a dash.
    for (std::size_t b = 0; b < bins.size(); ++b) {
        const int first = leafSizeBinFirst(int(b));
        const int last = leafSizeBinLast(int(b));
        page << "<td>" << first << (last > first ? "&ndash;" + std::to_string(last) : std::string()) << "</td>";
    }
    page << "</tr></table>";
}

// Every setting's leaf sizes as a bar chart, the one figure of the trees the
// table does not show but as its bins' counts; folded, as it is long.
void writeLeafSizes(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    page << "<details><summary>Leaf sizes</summary>\n<p class=\"note\">How many leaves hold how many objects, per "
            "setting; the table's leaf_size_histogram in bars.</p>\n";
    page << "<table class=\"trees\">\n<tr><th>setting</th><th>leaves by size</th></tr>\n";
    for (const CSettingResult& r : results) {
        page << "<tr><th class=\"setting\">" << settingCell(r.setting, settings) << "</th>";
        // A failed setting keeps its row, with the failure in place of the chart, so the list
        // still matches the run's settings one for one.
        if (r.failed()) {
            page << "<td>failed: " << htmlEscape(r.failure) << "</td></tr>\n";
            continue;
        }
        page << "<td>";
        writeHistogram(page, r.tree.leafSizes);
        page << "</td></tr>\n";
    }
    page << "</table>\n</details>\n";
}

// The settings that differ only in their split rule, which follow each other
// in a run: the first index of each group and its size.
std::vector<std::pair<std::size_t, std::size_t>> ruleGroups(const std::vector<CSettingResult>& results)
{
    // Each pair is a start index and a length; together they cover the results in order without
    // gaps. Two rules at one depth followed by the same two at another give (0, 2) and (2, 2).
    std::vector<std::pair<std::size_t, std::size_t>> groups;
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Compares with the first member of the latest group only. Matching settings that do not
        // follow each other would therefore end up in separate groups.
        if (!groups.empty() && sameNumbersButRule(results[i].setting, results[groups.back().first].setting)) {
            ++groups.back().second;
            continue;
        }
        groups.emplace_back(i, 1);
    }
    return groups;
}

// Finds a setting's pictures by equality of the whole setting, split rule included, and gives null
// when there are none. The pointer leads into the caller's vector, so it holds only as long as
// that vector is left unchanged.
const CReportPictures* picturesOf(const std::vector<CReportPictures>& pictures, const CTreeSetting& setting)
{
    for (const CReportPictures& found : pictures)
        if (found.setting == setting)
            return &found;
    return nullptr;
}

// The default arguments belong to this declaration, and the definition further down must not
// repeat them. The columns and rows are how many table columns and rows the cell spans.
void writePicture(std::ostream& page, const std::string& file, const std::string& what,
                  const std::string& caption = "", std::size_t columns = 1, std::size_t rows = 1);
std::string countCaption(long long total, long long most, long long pixels);

// A figure of the rules' comparison: its name, its text for a result, its
// value where less is better (to mark the least), and whether it has one.
struct CRuleFigure {
    // Written into the row's heading without escaping, so it must hold no characters special to
    // HTML.
    const char* name;
    // Plain function pointers, which the table below fills with lambdas; those can therefore
    // capture nothing and must get everything from the result. They are called for results that
    // ran, as failed ones are sorted out first.
    std::string (*text)(const CSettingResult&);
    // Null for a figure that is shown but not judged, such as the deepest leaf; marksLeast then
    // marks no rule.
    double (*value)(const CSettingResult&);
    // A time's fastest and slowest: its least is marked only when its range
    // lies wholly below every other rule's, so that noise marks nothing.
    std::pair<double, double> (*spread)(const CSettingResult&) = nullptr;
    bool uniformLines = false;  // shown only when the run followed uniform lines
};

// The order here is the order of the rows in the comparison. Where two numbers share a cell, the
// measured one comes first and its prediction follows in parentheses, and the mark for the least
// goes by the measured one.
const CRuleFigure ruleFigures[] = {
    {"leaves (empty)",
     [](const CSettingResult& r) { return std::to_string(r.leaves) + " (" + std::to_string(r.tree.emptyLeaves) + ")"; },
     nullptr},
    {"deepest leaf", [](const CSettingResult& r) { return std::to_string(r.tree.deepestLeaf); }, nullptr},
    {"objects per leaf, min / median / max",
     [](const CSettingResult& r) {
         // Has no value to compare, as the three numbers describe a spread of leaf sizes and not a
         // cost.
         return std::to_string(r.tree.fewestObjects) + " / " + shortNumber(r.tree.medianObjects) + " / " +
                std::to_string(r.tree.mostObjects);
     },
     nullptr},
    {"tree memory", [](const CSettingResult& r) { return kilobytes(r.tree.memoryBytes); },
     [](const CSettingResult& r) { return double(r.tree.memoryBytes); }},
    {"build", [](const CSettingResult& r) { return fixedDecimals(r.buildMs, 2) + " ms"; },
     [](const CSettingResult& r) { return r.buildMs; },
     [](const CSettingResult& r) { return std::pair{r.buildMinMs, r.buildMaxMs}; }},
    {"frame", [](const CSettingResult& r) { return fixedDecimals(r.frameMs, 2) + " ms"; },
     [](const CSettingResult& r) { return r.frameMs; },
     [](const CSettingResult& r) { return std::pair{r.frameMinMs, r.frameMaxMs}; }},
    {"leaf visits, all rays", [](const CSettingResult& r) { return std::to_string(r.statistics.leafsVisited); },
     [](const CSettingResult& r) { return double(r.statistics.leafsVisited); }},
    {"tests, all rays", [](const CSettingResult& r) { return std::to_string(r.statistics.intersectionTests); },
     [](const CSettingResult& r) { return double(r.statistics.intersectionTests); }},
    {"leaf visits per camera ray (predicted)",
     [](const CSettingResult& r) {
         // The prediction stands for lines followed through the whole box, while camera rays stop
         // at their first hit, so the two numbers need not agree even for a sound tree.
         return fixedDecimals(r.cameraLeafVisitsPerRay(), 2) + " (" + fixedDecimals(r.tree.predictedLeafVisits, 2) +
                ")";
     },
     [](const CSettingResult& r) { return r.cameraLeafVisitsPerRay(); }},
    {"tests per camera ray (predicted)",
     [](const CSettingResult& r) {
         return fixedDecimals(r.cameraTestsPerRay(), 2) + " (" + fixedDecimals(r.tree.predictedTests, 2) + ")";
     },
     [](const CSettingResult& r) { return r.cameraTestsPerRay(); }},
    {"leaf visits per uniform line, whole box (predicted)",
     [](const CSettingResult& r) {
         // Sets the same prediction as the camera row against lines that are followed through the
         // whole box, which is the case the prediction describes.
         return fixedDecimals(r.uniform.wholeBoxLeafVisits, 2) + " (" + fixedDecimals(r.tree.predictedLeafVisits, 2) +
                ")";
     },
     [](const CSettingResult& r) { return r.uniform.wholeBoxLeafVisits; }, nullptr, true},
    {"tests per uniform line, whole box (predicted)",
     [](const CSettingResult& r) {
         return fixedDecimals(r.uniform.wholeBoxTests, 2) + " (" + fixedDecimals(r.tree.predictedTests, 2) + ")";
     },
     [](const CSettingResult& r) { return r.uniform.wholeBoxTests; }, nullptr, true},
    {"leaf visits per uniform line, to the first hit",
     [](const CSettingResult& r) { return fixedDecimals(r.uniform.firstHitLeafVisits, 2); },
     [](const CSettingResult& r) { return r.uniform.firstHitLeafVisits; }, nullptr, true},
    {"tests per uniform line, to the first hit",
     [](const CSettingResult& r) { return fixedDecimals(r.uniform.firstHitTests, 2); },
     [](const CSettingResult& r) { return r.uniform.firstHitTests; }, nullptr, true},
};

// One cost of the rules in words: which makes the least of it, with its
// figure and the others' ("sah makes the fewest tests per camera ray (7.91;
// midpoint 9.08)"), or which make as little. Failed rules are left out.
std::string leastInWords(const std::vector<const CSettingResult*>& group, const std::string& what,
                         double (*value)(const CSettingResult&))
{
    // The returned sentence part may hold bold tags, so callers put it into the page unescaped.
    std::vector<const CSettingResult*> ran;
    for (const CSettingResult* r : group)
        if (!r->failed())
            ran.push_back(r);
    // Guards the access to the first element below; with no rule left there is nothing to say and
    // the text is empty.
    if (ran.empty())
        return {};
    double least = value(*ran[0]);
    for (const CSettingResult* r : ran)
        least = std::min(least, value(*r));
    std::string winners, others;
    // Exact comparison of doubles works here because the least was taken from these very values.
    // The figures are rounded only when printed, so 7.912 and 7.914 both read 7.91 although only
    // the first one wins.
    for (const CSettingResult* r : ran) {
        const std::string name = splitRuleName(r->setting.split);
        if (value(*r) == least)
            winners += (winners.empty() ? "" : " and ") + name;
        else
            others += "; " + name + " " + fixedDecimals(value(*r), 2);
    }
    // Must be asked before the test for a tie: a single rule also leaves the list of others empty
    // and would otherwise be said to make as many as nobody.
    if (ran.size() == 1)
        return winners + " alone ran: " + fixedDecimals(least, 2) + " " + what;
    // With two or more rules that ran, an empty list of others means they all share the least
    // value.
    if (others.empty())
        return winners + " make as many " + what + " (" + fixedDecimals(least, 2) + ")";
    return "<b>" + winners + "</b> makes the fewest " + what + " (" + fixedDecimals(least, 2) + others + ")";
}

// Which rule wins on which kind of ray, in words: camera rays, then the
// uniform lines to their first hit and through the whole box.
std::string rulesInWords(const std::vector<const CSettingResult*>& group, const CBatchSettings& settings)
{
    // Joins one part on tests and one on leaf visits for each way of counting. The part on leaf
    // visits names no unit, as it takes the one of the tests before it. Its caller asks for this
    // text only when a rule of the group ran, so none of the parts comes back empty.
    std::string text = "Camera rays: " +
                       leastInWords(group, "tests per ray in the scene box",
                                    [](const CSettingResult& r) { return r.cameraTestsPerRay(); }) +
                       ", and " +
                       leastInWords(group, "leaf visits",
                                    [](const CSettingResult& r) { return r.cameraLeafVisitsPerRay(); }) +
                       ". ";
    // Without uniform lines their figures measure nothing, so the text says that none were
    // followed instead of naming a winner.
    if (settings.uniformRays <= 0)
        return text + "Uniform lines: none followed (--uniform-rays 0).";
    return text + "Uniform lines: to the first hit, " +
           leastInWords(group, "tests per line", [](const CSettingResult& r) { return r.uniform.firstHitTests; }) +
           ", and " +
           leastInWords(group, "leaf visits", [](const CSettingResult& r) { return r.uniform.firstHitLeafVisits; }) +
           "; through the whole box, " +
           leastInWords(group, "tests per line", [](const CSettingResult& r) { return r.uniform.wholeBoxTests; }) +
           ", and " +
           leastInWords(group, "leaf visits", [](const CSettingResult& r) { return r.uniform.wholeBoxLeafVisits; }) +
           ".";
}

// Whether a rule's figure is marked as the least of its group: it is the
// least of two or more, and a time's range lies below every other's.
bool marksLeast(const CRuleFigure& figure, const CSettingResult& r, const std::vector<const CSettingResult*>& group)
{
    // Expects r to be a result that ran and an element of the group itself, not a copy, because it
    // is told apart from the others by its address.
    if (figure.value == nullptr)
        return false;
    // Counts the results that ran, r among them, so that a rule whose rivals all failed is not
    // marked for winning against nobody.
    int valued = 0;
    for (const CSettingResult* other : group) {
        if (other->failed())
            continue;
        ++valued;
        // A strict comparison, so rules that tie for the least of a count are all marked.
        if (figure.value(*other) < figure.value(r))
            return false;
        // The slowest time of r has to lie below the fastest of the other. A range of 10 to 12 ms
        // is marked against 13 to 15 ms but not against 11 to 15 ms, where the two overlap. The
        // check against itself is skipped, as a range does not lie below itself.
        if (other != &r && figure.spread != nullptr && !(figure.spread(r).second < figure.spread(*other).first))
            return false;
    }
    return valued > 1;
}

// The same scene and numbers under each split rule, in a column each, with
// the least of each cost in bold; their pictures are the Pictures' rows.
void writeRuleComparison(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    // With fewer than two rules there is nothing to set side by side, and the whole section,
    // heading included, is left out.
    if (settings.splits.size() < 2)
        return;
    page << "<h2>Rule against rule</h2>\n<p class=\"note\">The same scene and numbers under each split rule, "
            "side by side; in bold the least of each cost, and of a time only when its fastest to slowest lies "
            "below every other rule's. Their pictures are under Pictures, a row per rule.</p>\n";
    for (const auto& [first, size] : ruleGroups(results)) {
        // Pointers into results save copying whole results and let marksLeast recognise one of
        // them by its address.
        std::vector<const CSettingResult*> group;
        for (std::size_t j = first; j < first + size; ++j)
            group.push_back(&results[j]);
        // Each scene and numbers folds under a line that names the rule of the fewest tests.
        const CTreeSetting& numbers = results[first].setting;
        // Where a rule's defaults chose other numbers, each rule's column names its own.
        bool sameNumbers = true;
        // True only if each rule has the leaf size and depth of the group's first. It decides
        // whether these numbers stand once in the fold's line or under each rule's name.
        for (const CSettingResult* r : group)
            sameNumbers = sameNumbers && r->setting.leafSize == numbers.leafSize && r->setting.depth == numbers.depth;
        // Judged by the tests of all rays together, so it can name another rule than the sentences
        // on camera rays or uniform lines below it. On a tie the rule that comes first stays. It
        // is null when the whole group failed.
        const CSettingResult* fewest = nullptr;
        for (const CSettingResult* r : group)
            if (!r->failed() && (fewest == nullptr || r->statistics.intersectionTests < fewest->statistics.intersectionTests))
                fewest = r;
        // When the numbers differ between the rules the line names just the scene and its size,
        // since a leaf size or depth given here would be true of only some of the columns.
        page << "<details><summary>"
             << (sameNumbers ? settingText(numbers, ", ", false)
                             : std::string(sceneKindName(numbers.scene)) + " " + std::to_string(numbers.fenceSize))
             << ": " << (fewest != nullptr ? "fewest tests " + std::string(splitRuleName(fewest->setting.split)) : "every rule failed")
             << "</summary>\n";
        if (fewest != nullptr)
            page << "<p class=\"winners\">" << rulesInWords(group, settings) << "</p>\n";

        // One column of fixed width for the names of the figures and one without a width per rule;
        // as the table's layout is fixed, the rules share the remaining width evenly.
        page << "<table class=\"rules\">\n<colgroup><col class=\"what\">";
        for (std::size_t k = 0; k < group.size(); ++k)
            page << "<col>";
        page << "</colgroup>\n<tr><th></th>";
        // The headings follow the order of the group, as do the cells of each row below; both
        // loops must go through the same list or figures would land under the wrong rule.
        for (const CSettingResult* r : group) {
            page << "<th class=\"rule\">" << splitRuleName(r->setting.split);
            if (!sameNumbers)
                page << "<br><span class=\"note\">leaf " << r->setting.leafSize << ", depth " << r->setting.depth
                     << (r->setting.automaticDepth ? " (auto)" : "") << "</span>";
            page << "</th>";
        }
        page << "</tr>\n";
        for (const CRuleFigure& figure : ruleFigures) {
            // Drops the row for all rules at once, so the columns stay aligned.
            if (figure.uniformLines && settings.uniformRays <= 0)
                continue;
            page << "<tr><th>" << figure.name << "</th>";
            for (const CSettingResult* r : group) {
                // Comes before the figure's functions are called: marksLeast skips the other
                // failed results but takes it for granted that the one it is asked about ran.
                if (r->failed()) {
                    page << "<td class=\"figure\">failed: " << htmlEscape(r->failure) << "</td>";
                    continue;
                }
                const bool mark = marksLeast(figure, *r, group);
                page << "<td class=\"figure\">" << (mark ? "<b>" : "") << figure.text(*r) << (mark ? "</b>" : "")
                     << "</td>";
            }
            page << "</tr>\n";
        }
        page << "</table>\n</details>\n";
    }
}

// A thumbnail linking to its full size, with what its own caption says as
// text, which the thumbnail is too small to show.
void writePicture(std::ostream& page, const std::string& file, const std::string& what, const std::string& caption,
                  std::size_t columns, std::size_t rows)
{
    // Opens a table cell, so it must be called inside a row. The span attributes are written only
    // above 1, which is what a cell without them has anyway.
    page << "<td" << (columns > 1 ? " colspan=\"" + std::to_string(columns) + "\"" : std::string())
         << (rows > 1 ? " rowspan=\"" + std::to_string(rows) + "\"" : std::string()) << ">";
    // An empty file name means there is no picture. A dashed box then holds its place, so the
    // cells after it stay in their columns.
    if (file.empty())
        page << "<span class=\"missing\">" << htmlEscape(what) << " not written</span>";
    else
        page << "<a href=\"" << htmlEscape(file) << "\"><img src=\"" << htmlEscape(file) << "\" alt=\""
             << htmlEscape(what) << "\"></a>";
    // The caption is dropped along with a missing picture, as its counts would have nothing to
    // describe.
    if (!file.empty() && !caption.empty())
        page << "<br><span class=\"caption\">" << htmlEscape(caption) << "</span>";
    page << "</td>";
}

// "mean 4.29 per pixel, most 57, total 257361"
std::string countCaption(long long total, long long most, long long pixels)
{
    // A stream is used for its precision, which counts significant digits and not decimals: 1000
    // over 300 pixels gives a mean of 3.33, and a mean of 1234.5 reads 1.23e+03. The whole numbers
    // are not affected. With no pixels the mean is given as 0 instead of dividing by zero.
    std::ostringstream text;
    text.precision(3);
    text << "total " << total << ", mean " << (pixels > 0 ? double(total) / double(pixels) : 0.0)
         << " per pixel, most " << most;
    return text.str();
}

}  // namespace

// Looks through the first eight lines of the folder's index.html for one that equals the generator
// mark exactly; reportHtml puts it on the fifth. A missing or unreadable page yields no lines and
// so counts as none of ours.
bool holdsEarlierReport(const std::string& folder)
{
    std::ifstream page(folder + "/index.html");
    std::string line;
    for (int lines = 0; lines < 8 && std::getline(page, line); ++lines)
        if (line == generator)
            return true;
    return false;
}

// Puts the page together in memory and returns it; writing it to a file is left to the caller.
// File names go into the links as they are passed in, so relative ones are resolved from where the
// page is stored. An empty name means that the picture or plot does not exist.
std::string reportHtml(const CReportRun& run, const CBatchSettings& settings,
                       const std::vector<CSettingResult>& results, const std::vector<CReportPictures>& pictures,
                       const std::string& plotFile, const std::string& plotNote, const CReportDifference& difference)
{
    std::ostringstream page;
    // The mark needs a line of its own near the top. Rewording it, or moving it beyond the eighth
    // line, would keep holdsEarlierReport from recognising pages.
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" << generator << "\n"
         << "<title>RayTracerBatch report</title>\n<style>" << style << "</style>\n</head>\n<body>\n";
    page << "<h1>RayTracerBatch: the cost of " << results.size() << (results.size() == 1 ? " setting" : " settings")
         << "</h1>\n";

    page << "<h2>Settings</h2>\n<table class=\"settings\">\n";
    // Generic over the list and the naming function, so scenes and split rules share it; the name
    // has to be something a std::string can be built from.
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
    // Written apart from the other rows because it alone goes into a code element, whose style
    // keeps its spaces and breaks long words.
    page << "<tr><td>command line</td><td><code>" << htmlEscape(run.commandLine) << "</code></td></tr>\n";
    // The rows are gathered first and written further down, as some of them are amended once later
    // ones are known. Their values stay unescaped until then.
    std::vector<std::pair<std::string, std::string>> rows = {
        {"version", run.version},
        {"date", run.date},
        {"machine", std::to_string(run.machineThreads) + " hardware threads"},
        {"image size", std::to_string(settings.width) + " x " + std::to_string(settings.height) + " pixels"},
        {"scene", names(settings.scenes, [](CSceneKind kind) { return sceneKindName(kind); })},
        {"seed of the random scenes", std::to_string(settings.seed)}};
    // Adds a row per model, and only for the first time its scene is listed: the search over the
    // scenes before k ends at k exactly when none of them is the same. For the scenes A, B, A the
    // third search stops at 0 instead of 2, so the row is not repeated.
    for (std::size_t k = 0; k < settings.scenes.size(); ++k)
        if (const CModelMesh* model = modelOfScene(settings.scenes[k]))
            if (std::find(settings.scenes.begin(), settings.scenes.begin() + long(k), settings.scenes[k]) ==
                settings.scenes.begin() + long(k))
                rows.emplace_back("model " + model->name, modelDescription(*model));
    // The coordinates joined by commas, or the given words when the command line left the point to
    // the scene.
    const auto point = [](const std::optional<std::array<float, 3>>& p, const char* otherwise) {
        return p ? shortNumber((*p)[0]) + "," + shortNumber((*p)[1]) + "," + shortNumber((*p)[2])
                 : std::string(otherwise);
    };
    rows.emplace_back("camera", "eye " + point(settings.eye, "the scene's own") + ", looking at " +
                                    point(settings.lookAt, "the scene's own") + ", field of view " +
                                    shortNumber(settings.camera.fov) +
                                    " degrees (a model's own view is fitted to its box)");
    rows.emplace_back("light", point(settings.light, "the scene's own (a model's: over the camera's shoulder)"));
    // Adds a row per swept option in the order of sweptOptions. The lines below reach the leaf
    // size and the depth by their distance from the end, so those two must stay the last in that
    // list, the depth after the leaf size.
    for (const CSweptOption& option : sweptOptions)
        rows.emplace_back(sweptName(option, settings), isCountOption(option) && onlyModels(settings)
                                                           ? std::string("each model's own")
                                                           : list(settings.*option.values));
    // Replaces the list of depths by the rule, since with automatic depth the numbers in the
    // settings are not what the trees were built with.
    if (settings.automaticDepth)
        rows.back().second = std::string("auto: ") + automaticDepthRule;
    // sah's own numbers where the command line gave none.
    const bool sah = std::find(settings.splits.begin(), settings.splits.end(), CSplitRule::CKind::sah) !=
                     settings.splits.end();
    // The second row from the end is the leaf size. The note is added to the list and does not
    // replace it, because other rules of the run still use the listed values.
    if (sah && !settings.leafGiven)
        rows[rows.size() - 2].second += " (sah: " + std::to_string(sahDefaultLeafSize) + ", its default)";
    if (sah && !settings.depthGiven)
        rows.back().second += std::string(" (sah: auto, ") + automaticDepthRule + ", its default)";
    // Appended only after the changes above, which count from the end of the list and would
    // otherwise hit one of these rows.
    rows.insert(rows.end(), {
        {"split rule", names(settings.splits, splitRuleName)},
        {"surface area heuristic costs", "traversal " + shortNumber(settings.sahCosts.traversal) + ", intersection " +
                                             shortNumber(settings.sahCosts.intersection) + ", empty bonus " +
                                             shortNumber(settings.sahCosts.emptyBonus)},
        {"uniform lines per setting",
         settings.uniformRays > 0
             ? std::to_string(settings.uniformRays) + " through the scene box, numbers " +
                   "of SplitMix64 from seed " + std::to_string(uniformLineSeed) +
                   ", the same lines for every setting of a scene"
             : std::string("none (--uniform-rays 0)")},
        {"frames per setting", std::to_string(settings.frames) + " (times: the median, the fewest and the most)"},
        {"threads", std::to_string(settings.threads)},
        {"cost colour scale", std::string(scaleName(settings.costScale)) +
                                  (settings.costRange == CCostRange::sweep ? ", one range for every setting of the run"
                                                                           : ", each picture its own range")},
        {"tree picture shows", settings.treeView == CTreeView::camera ? "what the camera sees" : "the whole scene"},
    });
    // The one place where the values are escaped, so the code that fills the rows must pass plain
    // text without entities.
    for (const auto& [name, value] : rows)
        page << "<tr><td>" << name << "</td><td>" << htmlEscape(value) << "</td></tr>\n";
    page << "</table>\n";

    page << "<h2>Table</h2>\n";
    writeTable(page, results, settings);
    page << "<p class=\"note\">Leaf visits and intersection tests count camera, shadow and reflected rays "
            "together; the groups by kind of ray split them. The timed frames keep no per-pixel counts; one more frame keeps them for the pictures, "
            "timed apart (counted_frame_ms).</p>\n";

    page << "<h2>Plot</h2>\n";
    // Without a plot its place is taken by the note that says why, so the section is not left
    // empty.
    if (!plotFile.empty())
        page << "<p><img class=\"plot\" src=\"" << htmlEscape(plotFile) << "\" alt=\"plot of the sweep\"></p>\n";
    else
        page << "<p class=\"note\">" << htmlEscape(plotNote) << "</p>\n";

    // One of the two pictures is enough to show the section; the other then appears as a missing
    // picture.
    if (!difference.leafs.empty() || !difference.tests.empty()) {
        page << "<h2>Difference</h2>\n<p class=\"note\">The second setting's counts less the first's, pixel by "
                "pixel: red where it makes more, blue where fewer.</p>\n<table class=\"pictures\"><tr>";
        writePicture(page, difference.leafs, "difference of leaf visits");
        writePicture(page, difference.tests, "difference of tests");
        page << "</tr></table>\n";
    }

    writeRuleComparison(page, results, settings);

    page << "<h2>Pictures</h2>\n<p class=\"note\">Per setting: the image, leaf visits per pixel, intersection "
            "tests per pixel, and the tree from above and from the side. Each picture links to its full size.";
    // The setting with the most intersection tests in all, the first one on a tie. It stays null
    // when each setting failed, which the condition below has to check before it names one.
    const CSettingResult* most = nullptr;
    for (const CSettingResult& r : results)
        if (!r.failed() && (most == nullptr || r.statistics.intersectionTests > most->statistics.intersectionTests))
            most = &r;
    // Said only where it tells the reader something: with a range per picture the colours cannot
    // be compared between rows, and a single setting shares its range with nobody.
    if (settings.costRange == CCostRange::sweep && results.size() > 1 && most != nullptr)
        page << " The cost pictures share one colour range, up to the run's most per pixel; the most tests in all "
                "come from "
             << htmlEscape(settingLabel(most->setting, settings)) << ".";
    page << "</p>\n";
    // Five columns, one for the setting and four for pictures. The rows below must fill the same
    // five, counting the tree cell that reaches down from the first row of its group.
    page << "<div class=\"pictures\"><table class=\"pictures\">\n<colgroup><col class=\"setting\"><col><col><col><col></colgroup>\n"
         << "<tr><th>setting</th><th>image</th><th>leaf visits per pixel</th><th>tests per pixel</th>"
         << "<th>tree from above and from the side</th></tr>\n";
    // The settings of one scene and numbers under each rule share one tree
    // picture, which holds every rule's tree: the first that ran shows it.
    for (const auto& [first, size] : ruleGroups(results)) {
        // The first pass over the group gathers what its shared tree cell needs, because that cell
        // is written with the group's first row, before the other rows are reached.
        const CReportPictures* trees = nullptr;
        std::string leaves;
        for (std::size_t i = first; i < first + size; ++i) {
            const CSettingResult& r = results[i];
            if (r.failed())
                continue;
            const CReportPictures* p = picturesOf(pictures, r.setting);
            if (trees == nullptr && p != nullptr)
                trees = p;
            // The caption counts the leaves of every rule that ran, as in "sah 120 leaves,
            // midpoint 96 leaves"; the rule's name is left out when the group has just one
            // setting.
            leaves += (leaves.empty() ? "" : ", ") + (size > 1 ? std::string(splitRuleName(r.setting.split)) + " " : "") +
                      std::to_string(r.leaves) + " leaves";
        }
        for (std::size_t i = first; i < first + size; ++i) {
            const CSettingResult& r = results[i];
            // Stays with empty file names when the setting has no pictures on record, which
            // writePicture turns into boxes for missing ones.
            CReportPictures p;
            if (const CReportPictures* found = picturesOf(pictures, r.setting))
                p = *found;
            page << "<tr><th class=\"setting\"><b>" << settingCell(r.setting, settings) << "</b></th>";
            // The failure spans the three pictures of the setting itself but not the tree column,
            // as the shared tree cell may still show the rules that ran.
            if (r.failed()) {
                page << "<td colspan=\"3\">failed: " << htmlEscape(r.failure) << "</td>";
            } else {
                // Widened before the multiplication, so that the product is not limited to the
                // range of int: 50000 by 50000 pixels are 2500000000, more than 32 bits with a
                // sign can hold.
                const long long pixels = static_cast<long long>(r.width) * r.height;
                writePicture(page, p.image, "image",
                             std::to_string(r.width) + " x " + std::to_string(r.height) + " pixels");
                writePicture(page, p.leafs, "leaf visits",
                             "leaf visits: " + countCaption(r.statistics.leafsVisited, p.mostLeafVisits, pixels));
                writePicture(page, p.tests, "tests",
                             "tests: " + countCaption(r.statistics.intersectionTests, p.mostTests, pixels));
            }
            // Only the group's first row writes the tree cell, which spans the others. A cell in a
            // later row as well would push that row beyond the table's five columns.
            if (i == first) {
                // No rule of the group has a tree picture to show. An empty cell of the same span
                // still takes the column, so the following rows keep their shape.
                if (trees == nullptr)
                    page << (size > 1 ? "<td rowspan=\"" + std::to_string(size) + "\"></td>" : std::string("<td></td>"));
                else
                    writePicture(page, trees->tree, "tree picture",
                                 leaves + (size > 1 ? ", a row per rule on one fill scale" : "") + ", " +
                                     (settings.treeView == CTreeView::camera ? "as far as the camera sees"
                                                                             : "the whole scene"),
                                 1, size);
            }
            page << "</tr>\n";
        }
    }
    page << "</table></div>\n";
    writeLeafSizes(page, results, settings);
    page << "</body>\n</html>\n";
    return page.str();
}
