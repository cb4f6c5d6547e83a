#include "batch/report/reportPage.h"

#include <sstream>

#include "batch/options/numberText.h"
#include "batch/options/sweep.h"
#include "batch/report/table.h"
#include "batch/options/sweptOptions.h"
#include "display/countScale.h"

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

const char* const style = R"(
body { font-family: "DejaVu Sans", sans-serif; margin: 1.5em; color: #222; }
h1 { font-size: 1.4em; } h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; }
table.numbers { display: block; max-width: 100%; overflow-x: auto; }
p > img { max-width: 100%; height: auto; }
table.numbers td, table.numbers th { border: 1px solid #bbb; padding: 0.2em 0.5em; text-align: right; }
table.numbers th { background: #eee; }
table.numbers td { white-space: nowrap; }
table.settings td { padding: 0.1em 0.8em 0.1em 0; }
.pictures { overflow-x: auto; }
table.pictures td, table.pictures th { padding: 0.3em 0.6em 0.3em 0; vertical-align: top; text-align: left; }
table.pictures th.setting { white-space: nowrap; font-weight: normal; }
table.pictures img { height: 190px; border: 1px solid #ccc; }
.missing { display: inline-block; height: 190px; width: 190px; border: 1px dashed #c00; color: #c00; }
.note { color: #555; }
)";

// The table as the CSV holds it: header cells, then one row per setting.
void writeTable(std::ostream& page, const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    page << "<table class=\"numbers\">\n";
    bool header = true;
    for (const std::vector<std::string>& row : csvCells(results, settings)) {
        page << "<tr>";
        for (const std::string& cell : row)
            page << (header ? "<th>" : "<td>") << htmlEscape(cell) << (header ? "</th>" : "</td>");
        page << "</tr>\n";
        header = false;
    }
    page << "</table>\n";
}

void writePicture(std::ostream& page, const std::string& file, const std::string& what)
{
    page << "<td>";
    if (file.empty())
        page << "<span class=\"missing\">" << htmlEscape(what) << " not written</span>";
    else
        page << "<a href=\"" << htmlEscape(file) << "\"><img src=\"" << htmlEscape(file) << "\" alt=\""
             << htmlEscape(what) << "\"></a>";
    page << "</td>";
}

}  // namespace

std::string reportHtml(const CBatchSettings& settings, const std::vector<CSettingResult>& results,
                       const std::vector<CReportPictures>& pictures, const std::string& plotFile,
                       const std::string& plotNote)
{
    std::ostringstream page;
    page << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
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
    std::vector<std::pair<const char*, std::string>> rows = {
        {"image size", std::to_string(settings.width) + " x " + std::to_string(settings.height) + " pixels"},
        {"scene", names(settings.scenes, [](CSceneKind kind) { return sceneKindName(kind); })},
        {"seed of the random scenes", std::to_string(settings.seed)}};
    for (const CSweptOption& option : sweptOptions)
        rows.emplace_back(option.name, list(settings.*option.values));
    if (settings.automaticDepth)
        rows.back().second = "auto: round(8 + 1.3 log2 objects)";
    rows.insert(rows.end(), {
        {"split rule", names(settings.splits, splitRuleName)},
        {"surface area heuristic costs", "traversal " + shortNumber(settings.sahCosts.traversal) + ", intersection " +
                                             shortNumber(settings.sahCosts.intersection) + ", empty bonus " +
                                             shortNumber(settings.sahCosts.emptyBonus)},
        {"frames per setting", std::to_string(settings.frames) + " (frame time: the median)"},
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
            "together; a frame's time includes counting each pixel's cost.</p>\n";

    page << "<h2>Plot</h2>\n";
    if (!plotFile.empty())
        page << "<p><img src=\"" << htmlEscape(plotFile) << "\" alt=\"plot of the sweep\"></p>\n";
    else
        page << "<p class=\"note\">" << htmlEscape(plotNote) << "</p>\n";

    page << "<h2>Pictures</h2>\n<p class=\"note\">Per setting: the image, leaf visits per pixel, intersection "
            "tests per pixel, and the tree seen from above. Each picture links to its full size.</p>\n";
    page << "<div class=\"pictures\"><table class=\"pictures\">\n"
         << "<tr><th>setting</th><th>image</th><th>leaf visits per pixel</th><th>tests per pixel</th>"
         << "<th>tree from above</th></tr>\n";
    for (const CSettingResult& r : results) {
        CReportPictures p;
        for (const CReportPictures& found : pictures)
            if (found.setting == r.setting)
                p = found;
        page << "<tr><th class=\"setting\"><b>fence " << r.setting.fenceSize << "<br>leaf " << r.setting.leafSize
             << "<br>depth " << r.setting.depth << "</b>";
        if (r.failed()) {
            page << "</th><td colspan=\"4\">failed: " << htmlEscape(r.failure) << "</td></tr>\n";
            continue;
        }
        page << "<br><span class=\"note\">" << r.leaves << " leaves<br>"
             << r.statistics.leafsVisited << " leaf visits<br>" << r.statistics.intersectionTests
             << " tests</span></th>";
        writePicture(page, p.image, "image");
        writePicture(page, p.leafs, "leaf visits");
        writePicture(page, p.tests, "tests");
        writePicture(page, p.tree, "tree picture");
        page << "</tr>\n";
    }
    page << "</table></div>\n</body>\n</html>\n";
    return page.str();
}
