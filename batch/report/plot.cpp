#include "batch/report/plot.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <sstream>

#include "output/atomicFile.h"
#include "output/quotedText.h"
#include "batch/files/helperProcess.h"
#include "batch/files/imageFile.h"
#include "batch/files/pngCheck.h"
#include "batch/files/vectorImageCheck.h"
#include "batch/options/sweep.h"
#include "batch/options/sweptOptions.h"

namespace {

const std::vector<int>& optionValues(const CBatchSettings& settings, const CSweptOption& option)
{
    return settings.*option.values;
}

int settingValue(const CTreeSetting& setting, const CSweptOption& option) { return setting.*option.value; }

// The swept option with the most values runs along the x axis; the first in
// table order among equals.
const CSweptOption& xOption(const CBatchSettings& settings)
{
    const CSweptOption* best = &sweptOptions[0];
    for (const CSweptOption& option : sweptOptions)
        if (optionValues(settings, option).size() > optionValues(settings, *best).size())
            best = &option;
    return *best;
}

// The values that stay fixed along the plot, for its title.
std::string fixedValues(const CBatchSettings& settings)
{
    std::ostringstream text;
    text << settings.width << "x" << settings.height;
    if (settings.scenes.size() == 1 && settings.scenes[0] != CSceneKind::fence)
        text << ", scene " << sceneKindName(settings.scenes[0]);
    if (settings.splits.size() == 1 && settings.splits[0] != CSplitRule::CKind::midpoint)
        text << ", split " << splitRuleName(settings.splits[0]);
    const bool sah = std::count(settings.splits.begin(), settings.splits.end(), CSplitRule::CKind::sah) > 0;
    const bool allSah = std::count(settings.splits.begin(), settings.splits.end(), CSplitRule::CKind::sah) ==
                        std::ptrdiff_t(settings.splits.size());
    for (const CSweptOption& option : sweptOptions) {
        if (optionValues(settings, option).size() != 1 || (isCountOption(option) && onlyModels(settings)))
            continue;
        // Where sah's defaults stand in for the command line's numbers.
        const bool leaf = option.value == &CTreeSetting::leafSize;
        const bool depth = option.value == &CTreeSetting::depth;
        const std::string sahValue = leaf && !settings.leafGiven ? std::to_string(sahDefaultLeafSize)
                                     : depth && !settings.depthGiven ? std::string("auto")
                                                                     : std::string();
        const std::string value = depth && settings.automaticDepth ? std::string("auto")
                                                                   : std::to_string(optionValues(settings, option)[0]);
        text << ", " << sweptName(option, settings) << " ";
        if (sah && !sahValue.empty())
            text << (allSah ? sahValue : value + " (sah " + sahValue + ")");
        else
            text << value;
    }
    return text.str();
}

// "leaf 5, depth 20": the other swept options' values that make one series,
// led by the scene and the split rule when the run has several (but for the
// scene when the scenes are the x axis' categories).
std::string seriesName(const CBatchSettings& settings, const CSweptOption& along, const CTreeSetting& setting,
                       bool categorical)
{
    std::string name;
    if (settings.scenes.size() > 1 && !categorical)
        name = sceneKindName(setting.scene);
    if (settings.splits.size() > 1)
        name += (name.empty() ? "" : ", ") + std::string(splitRuleName(setting.split));
    for (const CSweptOption& option : sweptOptions) {
        if (&option == &along || optionValues(settings, option).size() < 2)
            continue;
        name += (name.empty() ? "" : ", ") + sweptWord(option, setting) + " " +
                std::to_string(settingValue(setting, option));
    }
    return name;
}

// "clusters\nsah": a scene and rule as a category of the x axis, named by
// what the run varies, a line each so that neighbours do not run together.
std::string categoryName(const CBatchSettings& settings, CSceneKind scene, CSplitRule::CKind split)
{
    std::string name = settings.scenes.size() > 1 ? sceneKindName(scene) : "";
    if (settings.splits.size() > 1)
        name += (name.empty() ? "" : "\n") + std::string(splitRuleName(split));
    return name;
}

// With the swept option at one value, several rules or scenes are the x
// axis' categories, one per scene and rule in table order; none otherwise.
std::vector<std::string> categoriesOf(const CBatchSettings& settings, const CSweptOption& along)
{
    std::vector<std::string> categories;
    if (optionValues(settings, along).size() > 1 || (settings.splits.size() < 2 && settings.scenes.size() < 2))
        return categories;
    for (const CSceneKind scene : settings.scenes)
        for (const CSplitRule::CKind split : settings.splits)
            categories.push_back(categoryName(settings, scene, split));
    return categories;
}

// Where a setting stands along x: its category's place, or the swept option's value.
double xOf(const CTreeSetting& setting, const CBatchSettings& settings, const CSweptOption& along,
           const std::vector<std::string>& categories)
{
    if (categories.empty())
        return settingValue(setting, along);
    const std::string name = categoryName(settings, setting.scene, setting.split);
    return double(std::find(categories.begin(), categories.end(), name) - categories.begin());
}

// The plot's format, from its name; standard output and a name without an extension take a PNG.
CPlotFormat plotFormat(const CBatchSettings& settings)
{
    return plotFormatOf(settings.plotPath).value_or(CPlotFormat::png);
}

// Why the file gnuplot wrote is not a whole image of its format, or "".
std::string plotFileProblem(const std::string& path, CPlotFormat format)
{
    switch (format) {
    case CPlotFormat::svg:
        return svgFileProblem(path);
    case CPlotFormat::pdf:
        return pdfFileProblem(path);
    case CPlotFormat::png:
        break;
    }
    return pngFileProblem(path);
}

double perRay(long long count, const CFrameStatistics& statistics)
{
    const long long rays = statistics.shadeRays + statistics.shadowTestRays;
    return rays > 0 ? double(count) / double(rays) : 0.0;
}

// One series per combination of the other swept options, in table order,
// each ordered along x; failed settings have nothing measured.
struct CSeries {
    std::vector<std::string> names;
    std::vector<std::vector<const CSettingResult*>> points;
};

CSeries seriesAlong(const std::vector<CSettingResult>& results, const CBatchSettings& settings,
                    const CSweptOption& along, bool categorical)
{
    CSeries series;
    for (const CSettingResult& result : results) {
        if (result.failed())
            continue;
        const std::string name = seriesName(settings, along, result.setting, categorical);
        const auto found = std::find(series.names.begin(), series.names.end(), name);
        if (found == series.names.end()) {
            series.names.push_back(name);
            series.points.emplace_back();
        }
        series.points[std::size_t(std::find(series.names.begin(), series.names.end(), name) - series.names.begin())]
            .push_back(&result);
    }
    for (std::vector<const CSettingResult*>& points : series.points)
        std::stable_sort(points.begin(), points.end(), [&](const CSettingResult* a, const CSettingResult* b) {
            return settingValue(a->setting, along) < settingValue(b->setting, along);
        });
    return series;
}

// Each series as a data block: x, leaf visits and tests per ray, then the
// frame and the build time, each as median, fewest and most, then the leaf
// visits and tests per camera ray in the scene box, each measured and
// predicted, then per uniform line the leaf visits through the whole box and
// to the first hit, and the same of the tests, when the run followed any.
template <typename XOf>
void writeData(std::ostream& script, const CSeries& series, XOf xOf, bool uniform)
{
    for (std::size_t s = 0; s < series.points.size(); ++s) {
        script << "$series" << s << " << EOD\n";
        for (const CSettingResult* r : series.points[s]) {
            script << xOf(r->setting) << ' ' << perRay(r->statistics.leafsVisited, r->statistics)
                   << ' ' << perRay(r->statistics.intersectionTests, r->statistics) << ' ' << r->frameMs << ' '
                   << r->frameMinMs << ' ' << r->frameMaxMs << ' ' << r->buildMs << ' ' << r->buildMinMs << ' '
                   << r->buildMaxMs << ' ' << r->cameraLeafVisitsPerRay() << ' ' << r->tree.predictedLeafVisits << ' '
                   << r->cameraTestsPerRay() << ' ' << r->tree.predictedTests;
            if (uniform)
                script << ' ' << r->uniform.wholeBoxLeafVisits << ' ' << r->uniform.firstHitLeafVisits << ' '
                       << r->uniform.wholeBoxTests << ' ' << r->uniform.firstHitTests;
            script << '\n';
        }
        script << "EOD\n";
    }
}

// The x axis every panel shares: a positive swept value spanning more than a
// decade reads on a log axis, and a few values get a tick each.
void writeXAxis(std::ostream& script, const std::vector<CSettingResult>& results, const CSweptOption& along,
                const CBatchSettings& settings)
{
    int low = 0, high = 0;
    bool first = true;
    for (const CSettingResult& result : results) {
        const int value = settingValue(result.setting, along);
        low = first ? value : std::min(low, value);
        high = first ? value : std::max(high, value);
        first = false;
    }
    const bool logarithmic = low > 0 && double(high) > 10.0 * double(low);

    script << "set xlabel '" << sweptName(along, settings) << (logarithmic ? " (log scale)" : "") << "'\n"
           << "set grid\n"
              "set key below\n"
              "set yrange [0:*]\n";
    if (logarithmic) {
        script << "set logscale x\n"
               << "set xrange [" << low / 1.25 << ":" << high * 1.25 << "]\n";
    } else {
        // A little room at both ends, never below zero for values that are not.
        const double pad = std::max(0.5, 0.03 * (high - low));
        const double start = low >= 0 ? std::max(0.0, low - pad) : low - pad;
        script << "set xrange [" << start << ":" << high + pad << "]\n";
    }
    std::vector<int> values;
    for (const CSettingResult& result : results)
        values.push_back(settingValue(result.setting, along));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
    if (values.size() <= 12) {
        script << "set xtics (";
        for (std::size_t i = 0; i < values.size(); ++i)
            script << (i == 0 ? "" : ", ") << values[i];
        script << ")\n";
    }
}

// gnuplot's terminal for the format, 1800x1000 pixels for two rows of panels
// and 1800x1100 for three (or their size at 100 per inch).
void writeTerminal(std::ostream& script, CPlotFormat format, int rows)
{
    const std::string height = rows > 2 ? "1100" : "1000";
    const std::string inches = rows > 2 ? "11" : "10";
    switch (format) {
    case CPlotFormat::png:
        script << "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
                  "    set terminal pngcairo size 1800,"
               << height
               << " font 'sans,10'\n"
                  "} else {\n"
                  "    set terminal png size 1800,"
               << height
               << "\n"
                  "}\n";
        break;
    case CPlotFormat::svg:
        script << "set terminal svg size 1800," << height << " font 'sans,10'\n";
        break;
    case CPlotFormat::pdf:
        script << "set terminal pdfcairo size 18in," << inches << "in font 'sans,10'\n";
        break;
    }
}

}  // namespace

bool categoryTicksCrowd(const std::vector<std::string>& categories)
{
    std::size_t widest = 0;
    for (const std::string& name : categories)
        for (std::size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
            end = name.find('\n', start);
            widest = std::max(widest, (end == std::string::npos ? name.size() : end) - start);
        }
    return double(widest + 1) * 7.0 * double(categories.size()) > 480.0;
}

namespace {

// The x axis of categories: a tick named for each, its lines in gnuplot's
// double quotes, turned when the names would still run together; room at both ends.
void writeCategoryAxis(std::ostream& script, const std::vector<std::string>& categories, const CBatchSettings& settings)
{
    // The label goes below names of two lines, and further below turned ones.
    const bool twoLines = settings.scenes.size() > 1 && settings.splits.size() > 1;
    const bool turned = categoryTicksCrowd(categories);
    script << "set xlabel '"
           << (settings.scenes.size() < 2 ? "split rule" : settings.splits.size() < 2 ? "scene" : "scene and split rule")
           << "'" << (turned ? " offset 0,-2" : twoLines ? " offset 0,-1" : "") << "\n"
              "set grid\n"
              "set key below\n"
              "set yrange [0:*]\n"
           << "set xrange [-0.5:" << double(categories.size()) - 0.5 << "]\n";
    if (turned)
        script << "set xtics rotate by -35 left\n";
    script << "set xtics (";
    for (std::size_t i = 0; i < categories.size(); ++i) {
        std::string name = categories[i];
        for (std::size_t at = name.find('\n'); at != std::string::npos; at = name.find('\n', at))
            name.replace(at, 1, "\\n");
        script << (i == 0 ? "" : ", ") << '"' << name << "\" " << i;
    }
    script << ")\n";
}

// How a series is drawn: as lines through its points along a swept option,
// as points alone over categories.
struct CSeriesStyle {
    const char* points;  // gnuplot's style for a value
    const char* spread;  // for a value with a bar from the fewest to the most
};
const CSeriesStyle alongOption{"linespoints", "yerrorlines"};
const CSeriesStyle overCategories{"points", "yerrorbars"};

// The panels, each with every series; a time is drawn at its median with a
// bar from the fastest to the slowest, a measured cost beside its prediction
// (dashed, in the series' colour) and a uniform line's cost through the whole
// box beside its cost to the first hit (dotted). The uniform lines' two
// panels come when the run followed any.
void writePanels(std::ostream& script, const CSeries& series, int frames, const CSeriesStyle& style, bool uniform)
{
    const std::string spread = " (median; bars: fastest to slowest of " + std::to_string(frames) + ")";
    const struct {
        int column;
        std::string title;
        const char* unit;
        bool spread;         // the next two columns hold the fewest and most
        int predicted;       // the column of the prediction, or 0
        int firstHit;        // the column of the cost to the first hit, or 0
        bool uniformLines;   // drawn only when the run followed them
    } panels[] = {
        {2, "leaf visits per ray (camera and shadow rays)", "leaf visits / ray", false, 0, 0, false},
        {3, "intersection tests per ray (camera and shadow rays)", "tests / ray", false, 0, 0, false},
        {4, "frame time" + spread, "ms", true, 0, 0, false},
        {7, "tree build time" + spread, "ms", true, 0, 0, false},
        {10, "leaf visits per camera ray in the scene box: measured, and predicted (dashed)", "leaf visits / ray",
         false, 11, 0, false},
        {12, "tests per camera ray in the scene box: measured, and predicted (dashed)", "tests / ray", false, 13, 0,
         false},
        {14, "leaf visits per uniform line: whole box, predicted (dashed), to the first hit (dotted)",
         "leaf visits / line", false, 11, 15, true},
        {16, "tests per uniform line: whole box, predicted (dashed), to the first hit (dotted)", "tests / line", false,
         13, 17, true},
    };
    auto named = [&](std::size_t s, const char* what) {
        return series.names[s].empty() ? std::string(what) : series.names[s] + ", " + what;
    };
    for (const auto& panel : panels) {
        if (panel.uniformLines && !uniform)
            continue;
        script << "set title '" << panel.title << "'\n"
               << "set ylabel '" << panel.unit << "'\n"
               << "plot ";
        for (std::size_t s = 0; s < series.points.size(); ++s) {
            script << (s == 0 ? "" : ", \\\n     ") << "$series" << s << " using 1:" << panel.column;
            if (panel.spread)
                script << ':' << panel.column + 1 << ':' << panel.column + 2 << " with " << style.spread;
            else
                script << " with " << style.points;
            script << " lw 2 pt 7 lc " << s + 1 << " title '"
                   << (panel.uniformLines ? named(s, "whole box") : series.names[s]) << "'";
            if (panel.predicted > 0)
                script << ", \\\n     $series" << s << " using 1:" << panel.predicted << " with " << style.points
                       << " lw 2 dt 2 pt 6 lc " << s + 1 << " title '" << named(s, "predicted") << "'";
            if (panel.firstHit > 0)
                script << ", \\\n     $series" << s << " using 1:" << panel.firstHit << " with " << style.points
                       << " lw 2 dt 3 pt 4 lc " << s + 1 << " title '" << named(s, "first hit") << "'";
        }
        script << "\n";
    }
}

}  // namespace

std::string plotScript(const std::vector<CSettingResult>& results, const CBatchSettings& settings,
                       const std::string& outputPath)
{
    const CSweptOption& along = xOption(settings);
    const std::vector<std::string> categories = categoriesOf(settings, along);
    const CSeries series = seriesAlong(results, settings, along, !categories.empty());

    // The uniform lines' two panels take a third row.
    const bool uniform = settings.uniformRays > 0;
    const int rows = uniform ? 3 : 2;
    std::ostringstream script;
    script.precision(9);
    writeTerminal(script, plotFormat(settings), rows);
    script << "set output '" << outputPath << "'\n";
    writeData(
        script, series, [&](const CTreeSetting& setting) { return xOf(setting, settings, along, categories); }, uniform);
    script << "set multiplot layout " << rows << ",3 title 'RayTracerBatch: " << fixedValues(settings) << "' font 'sans,12'\n";
    if (categories.empty())
        writeXAxis(script, results, along, settings);
    else
        writeCategoryAxis(script, categories, settings);
    if (series.points.size() == 1)
        script << "unset key\n";
    else
        script << "set bmargin 7\n";
    writePanels(script, series, settings.frames, categories.empty() ? alongOption : overCategories, uniform);
    script << "unset multiplot\n"
              "unset output\n";
    return script.str();
}

namespace {

// gnuplot's error stream as messages: a line each, blank lines left out, every byte a terminal would act on escaped.
std::vector<std::string> gnuplotMessages(const std::string& errors)
{
    std::vector<std::string> lines;
    std::size_t left = 0;
    std::istringstream text(errors);
    std::string line;
    while (std::getline(text, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (lines.size() < maxGnuplotLines)
            lines.push_back("gnuplot: " + escaped(line));
        else
            ++left;
    }
    if (left > 0)
        lines.push_back("gnuplot: " + std::to_string(left) + " more line" + (left == 1 ? "" : "s") + " not shown");
    return lines;
}

// Whether the file system holding path has no room left: gnuplot reports a
// failed write, if at all, only as an image cut short or a failure.
bool noSpaceLeft(const std::string& path)
{
    struct statvfs room {};
    return statvfs(path.c_str(), &room) == 0 && (room.f_bavail == 0 || room.f_favail == 0);
}

}  // namespace

CPlotResult plotSweep(const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    CPlotResult result;
    if (std::all_of(results.begin(), results.end(), [](const CSettingResult& r) { return r.failed(); })) {
        result.outcome = CPlotOutcome::failed;
        result.message = "every setting failed: nothing to plot; no plot written";
        return result;
    }
    bool missing = false;
    const std::string error = writeFileWith(settings.plotPath, [&](const std::string& temporary) -> std::string {
        // The name goes into the script inside quotes; a symlink may lead anywhere.
        for (const char c : temporary)
            if (c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20)
                return "its folder's name holds quotes or control characters";
        const CHelperRun run =
            runHelperProcess("gnuplot", plotScript(results, settings, temporary), settings.plotTimeLimit);
        result.gnuplotLines = gnuplotMessages(run.errors);
        if (run.startError == ENOENT) {
            missing = true;
            return "gnuplot not found";
        }
        if (run.startError != 0)
            return "cannot start gnuplot: " + std::string(std::strerror(run.startError));
        if (run.timedOut)
            return "gnuplot did not finish within " + std::to_string(settings.plotTimeLimit) + " s and was ended";
        // gnuplot may end well after a short write (a full disk), or fail for it.
        const std::string problem = run.status != 0 ? "gnuplot failed" : plotFileProblem(temporary, plotFormat(settings));
        if (problem.empty())
            return problem;
        if (noSpaceLeft(temporary))
            return std::strerror(ENOSPC);
        return run.status != 0 ? problem : "gnuplot's image is not whole: " + problem;
    });
    if (missing) {
        result.outcome = CPlotOutcome::gnuplotMissing;
        result.message = "gnuplot not found; no plot written";
    } else if (!error.empty()) {
        result.outcome = CPlotOutcome::failed;
        result.message = error + "; no plot written";
    }
    return result;
}
