#include "batch/report/plot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/sweep.h"

namespace {

// Results with counts that tell the settings apart, as a sweep gives them.
std::vector<CSettingResult> resultsOf(const CBatchSettings& settings)
{
    std::vector<CSettingResult> results;
    for (const CTreeSetting& setting : sweepSettings(settings)) {
        CSettingResult result;
        result.setting = setting;
        result.statistics.shadeRays = 100;
        result.statistics.shadowTestRays = 100;
        result.statistics.leafsVisited = 400 + setting.leafSize;
        result.statistics.intersectionTests = 1000 + setting.depth;
        result.frameMs = 2.5;
        result.frameMinMs = 2;
        result.frameMaxMs = 3;
        result.buildMs = 1.5;
        result.buildMinMs = 1;
        result.buildMaxMs = 2;
        result.statistics.kinds[int(CRayKind::camera)] = {100, 50, 150, 400, 0};
        result.tree.predictedLeafVisits = 2.5;
        result.tree.predictedTests = 7.25;
        results.push_back(result);
    }
    return results;
}

int occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

struct CPlotCase {
    std::vector<int> fences, leaves, depths;
    bool logarithmic;
    const char* xLabel;
    std::vector<std::string> series;  // their titles; one untitled series when empty
    std::vector<CSceneKind> scenes{CSceneKind::fence};
    std::vector<CSplitRule::CKind> splits{CSplitRule::CKind::midpoint};
};

const std::vector<CSplitRule::CKind> bothRules{CSplitRule::CKind::midpoint, CSplitRule::CKind::sah};

// Which option runs along x, on which kind of axis, and the series of the others.
TEST(BatchPlotTest, AxisAndSeriesFollowTheSweptOptions)
{
    const CPlotCase cases[] = {
        {{500}, {1, 2, 5, 10, 20}, {20}, true, "maxNumObjInLeaf (log scale)", {}},
        {{500}, {1, 2, 5, 10}, {20}, false, "maxNumObjInLeaf", {}},     // exactly a decade
        {{500}, {-1, 5, 20}, {20}, false, "maxNumObjInLeaf", {}},       // not all positive
        {{500}, {5}, {0, 1, 2, 3, 12}, false, "maxTreeDepth", {}},
        {{10, 100, 1000}, {5}, {20}, true, "numFenceElements (log scale)", {}},
        {{500}, {1, 2, 5}, {4, 8}, false, "maxNumObjInLeaf", {"depth 4", "depth 8"}},
        {{10, 20}, {5}, {4, 8, 12}, false, "maxTreeDepth", {"fence 10", "fence 20"}},
        {{10, 20}, {3, 5}, {4, 8, 12}, false, "maxTreeDepth",
         {"fence 10, leaf 3", "fence 10, leaf 5", "fence 20, leaf 3", "fence 20, leaf 5"}},
        // A series per rule, and per scene.
        {{500}, {1, 2, 5}, {20}, false, "maxNumObjInLeaf", {"midpoint", "sah"}, {CSceneKind::fence}, bothRules},
        {{10, 100, 1000}, {5}, {20}, true, "numFenceElements or squares (log scale)",
         {"fence, midpoint", "fence, sah", "clusters, midpoint", "clusters, sah"},
         {CSceneKind::fence, CSceneKind::clusters}, bothRules},
        // The random scenes count squares.
        {{10, 100, 1000}, {5}, {20}, true, "squares (log scale)", {}, {CSceneKind::scatter}},
        {{10, 20}, {5}, {4, 8, 12}, false, "maxTreeDepth", {"squares 10", "squares 20"}, {CSceneKind::clusters}},
        {{10, 20}, {5}, {4, 8, 12}, false, "maxTreeDepth",
         {"fence, fence 10", "fence, fence 20", "scatter, squares 10", "scatter, squares 20"},
         {CSceneKind::fence, CSceneKind::scatter}},
        {{500}, {1, 2, 5}, {4, 8}, false, "maxNumObjInLeaf",
         {"scatter, depth 4", "scatter, depth 8", "fence, depth 4", "fence, depth 8"},
         {CSceneKind::scatter, CSceneKind::fence}, {CSplitRule::CKind::sah}},
    };
    for (const CPlotCase& c : cases) {
        CBatchSettings settings;
        settings.uniformRays = 0;  // the uniform lines' row has a test of its own
        settings.fenceSizes = c.fences;
        settings.leafSizes = c.leaves;
        settings.depths = c.depths;
        settings.leafGiven = settings.depthGiven = true;  // as --leaf and --depth give them
        settings.scenes = c.scenes;
        settings.splits = c.splits;
        const std::string script = plotScript(resultsOf(settings), settings, "/tmp/plot.png");
        SCOPED_TRACE(script);
        EXPECT_EQ(script.find("set logscale x") != std::string::npos, c.logarithmic);
        EXPECT_THAT(script, testing::HasSubstr("set xlabel '" + std::string(c.xLabel) + "'\n"));
        const std::size_t seriesCount = c.series.empty() ? 1 : c.series.size();
        for (std::size_t s = 0; s < seriesCount; ++s)
            EXPECT_THAT(script, testing::HasSubstr("$series" + std::to_string(s) + " << EOD\n"));
        EXPECT_EQ(occurrences(script, " << EOD\n"), int(seriesCount));
        // Six panels, each with every series; the two times with the spread as
        // bars, the two camera-ray costs with their predictions.
        EXPECT_EQ(occurrences(script, " with linespoints lw 2 pt 7 "), 4 * int(seriesCount));
        EXPECT_EQ(occurrences(script, "using 1:11 with linespoints lw 2 dt 2 pt 6"), int(seriesCount));
        EXPECT_EQ(occurrences(script, "using 1:13 with linespoints lw 2 dt 2 pt 6"), int(seriesCount));
        EXPECT_EQ(occurrences(script, " with yerrorlines "), 2 * int(seriesCount));
        EXPECT_EQ(occurrences(script, "using 1:4:5:6 with yerrorlines"), int(seriesCount));
        EXPECT_EQ(occurrences(script, "using 1:7:8:9 with yerrorlines"), int(seriesCount));
        for (const std::string& title : c.series) {
            EXPECT_EQ(occurrences(script, "title '" + title + "'"), 6) << title;
            EXPECT_EQ(occurrences(script, "title '" + title + ", predicted'"), 2) << title;
        }
        for (const char* panel : {"leaf visits per ray (camera and shadow rays)",
                                  "intersection tests per ray (camera and shadow rays)", "frame time",
                                  "tree build time", "leaf visits per camera ray in the scene box: measured, and predicted",
                                  "tests per camera ray in the scene box: measured, and predicted"})
            EXPECT_THAT(script, testing::HasSubstr("set title '" + std::string(panel)));
        // The axis starts at zero or above for values that are not negative.
        EXPECT_EQ(script.find("set xrange [-"), c.leaves[0] < 0 ? script.find("set xrange [") : std::string::npos);
    }
}

// The title names the fixed count by what the scenes count.
TEST(BatchPlotTest, TheTitleNamesTheCountForTheScenes)
{
    const struct {
        std::vector<CSceneKind> scenes;
        const char* title;
    } cases[] = {
        {{CSceneKind::fence}, "title 'RayTracerBatch: 300x200, numFenceElements 2000, maxTreeDepth 20'"},
        {{CSceneKind::scatter}, "title 'RayTracerBatch: 300x200, scene scatter, squares 2000, maxTreeDepth 20'"},
        {{CSceneKind::clusters, CSceneKind::scatter}, "title 'RayTracerBatch: 300x200, squares 2000, maxTreeDepth 20'"},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        settings.scenes = c.scenes;
        settings.fenceSizes = {2000};
        settings.leafSizes = {1, 5};
        EXPECT_THAT(plotScript(resultsOf(settings), settings, "/tmp/plot.png"), testing::HasSubstr(c.title));
    }
}

// With every swept option at one value, the rules and scenes are the x
// axis' categories: a tick named for each in table order, each setting's
// point at its category's place, a series (and colour) per rule, drawn as
// points that no line joins across categories.
TEST(BatchPlotTest, RulesAndScenesAreTheCategoriesOfAnAxisOfOneValue)
{
    const struct {
        std::vector<CSceneKind> scenes;
        std::vector<CSplitRule::CKind> splits;
        const char* xLabel;
        const char* xtics;
        std::vector<std::string> series;  // each series' title and x values; one untitled series when empty
        std::vector<std::vector<int>> xs;
    } cases[] = {
        {{CSceneKind::fence}, bothRules, "split rule'\n", "set xtics (\"midpoint\" 0, \"sah\" 1)\n",
         {"midpoint", "sah"}, {{0}, {1}}},
        {{CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters}, {CSplitRule::CKind::midpoint}, "scene'\n",
         "set xtics (\"fence\" 0, \"scatter\" 1, \"clusters\" 2)\n", {}, {{0, 1, 2}}},
        // A line for the scene and one for the rule, so that neighbours do not run together.
        {{CSceneKind::clusters, CSceneKind::fence}, bothRules, "scene and split rule' offset 0,-1\n",
         "set xtics (\"clusters\\nmidpoint\" 0, \"clusters\\nsah\" 1, \"fence\\nmidpoint\" 2, \"fence\\nsah\" 3)\n",
         {"midpoint", "sah"}, {{0, 2}, {1, 3}}},
        {{CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters}, bothRules, "scene and split rule' offset 0,-1\n",
         "set xtics (\"fence\\nmidpoint\" 0, \"fence\\nsah\" 1, \"scatter\\nmidpoint\" 2, \"scatter\\nsah\" 3, "
         "\"clusters\\nmidpoint\" 4, \"clusters\\nsah\" 5)\n",
         {"midpoint", "sah"}, {{0, 2, 4}, {1, 3, 5}}},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        settings.uniformRays = 0;  // the uniform lines' row has a test of its own
        settings.fenceSizes = {2000};
        settings.scenes = c.scenes;
        settings.splits = c.splits;
        const std::string script = plotScript(resultsOf(settings), settings, "/tmp/plot.png");
        SCOPED_TRACE(script);
        EXPECT_THAT(script, testing::HasSubstr("set xlabel '" + std::string(c.xLabel)));
        EXPECT_THAT(script, testing::HasSubstr(c.xtics));
        EXPECT_EQ(script.find("rotate"), std::string::npos) << "the run's names fit without turning";
        const std::size_t seriesCount = c.xs.size();
        std::size_t categories = 0;
        for (const std::vector<int>& xs : c.xs)
            categories += xs.size();
        EXPECT_THAT(script, testing::HasSubstr("set xrange [-0.5:" + std::to_string(categories - 1) + ".5]\n"));
        EXPECT_EQ(occurrences(script, " << EOD\n"), int(seriesCount));
        for (std::size_t s = 0; s < seriesCount; ++s) {
            const std::string data = script.substr(script.find("$series" + std::to_string(s) + " << EOD\n"));
            const std::size_t first = data.find('\n') + 1;
            std::istringstream rows(data.substr(first, data.find("EOD\n", first) - first));
            std::vector<int> xs;
            for (std::string row; std::getline(rows, row);)
                xs.push_back(std::stoi(row.substr(0, row.find(' '))));
            EXPECT_EQ(xs, c.xs[s]) << "series " << s;
        }
        EXPECT_EQ(script.find("linespoints"), std::string::npos);
        EXPECT_EQ(script.find("yerrorlines"), std::string::npos);
        EXPECT_EQ(occurrences(script, " with points lw 2 pt 7 "), 4 * int(seriesCount));
        EXPECT_EQ(occurrences(script, " with yerrorbars "), 2 * int(seriesCount));
        for (const std::string& title : c.series)
            EXPECT_EQ(occurrences(script, "title '" + title + "'"), 6) << title;
        EXPECT_EQ(script.find("set logscale x"), std::string::npos);
    }
}

// Names that would still run together at a tick each are turned: by the
// widest line of a name and how many share the axis.
TEST(BatchPlotTest, CategoryNamesTooWideForTheirTicksAreTurned)
{
    const struct {
        std::vector<std::string> names;
        bool crowded;
    } cases[] = {
        {{"fence\nmidpoint", "fence\nsah", "scatter\nmidpoint", "scatter\nsah", "clusters\nmidpoint", "clusters\nsah"},
         false},
        {{"fence, midpoint", "fence, sah", "scatter, midpoint", "scatter, sah", "clusters, midpoint", "clusters, sah"},
         true},
        {std::vector<std::string>(8, "triangles\nmidpoint"), true},
        {std::vector<std::string>(5, "triangles\nmidpoint"), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoryTicksCrowd(c.names), c.crowded) << c.names[0] << " x " << c.names.size();
}

// Per ray means over camera and shadow rays: 405 leaf visits and 1020 tests over 200 rays;
// then the frame's and the build's median, fewest and most milliseconds; then
// per camera ray in the scene box (150 visits and 400 tests over 50 rays) the
// measured and the predicted leaf visits and tests.
TEST(BatchPlotTest, RowsHoldCountsPerRayAndTheTimesWithTheirSpread)
{
    CBatchSettings settings;
    settings.uniformRays = 0;
    settings.leafSizes = {5, 7};
    std::vector<CSettingResult> results = resultsOf(settings);
    const std::string script = plotScript(results, settings, "/tmp/plot.png");
    EXPECT_THAT(script, testing::HasSubstr("$series0 << EOD\n5 2.025 5.1 2.5 2 3 1.5 1 2 3 2.5 8 7.25\n"
                                           "7 2.035 5.1 2.5 2 3 1.5 1 2 3 2.5 8 7.25\nEOD\n"));

    results[1].failure = "BSP tree too large";
    EXPECT_THAT(plotScript(results, settings, "/tmp/plot.png"),
                testing::HasSubstr("$series0 << EOD\n5 2.025 5.1 2.5 2 3 1.5 1 2 3 2.5 8 7.25\nEOD\n"))
        << "a failed setting has nothing to plot";
}

// The README's account of the plot holds as many panels, in as many rows and
// columns, as the script draws.
TEST(BatchPlotTest, TheReadmeCountsThePanelsTheScriptDraws)
{
    std::ifstream readme(CORVEL_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme) << "cannot read README.md";
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string opening = "- **Plots** (`--plot`): ";
    const std::size_t start = text.find(opening);
    ASSERT_NE(start, std::string::npos) << "README.md has no bullet starting with: " << opening;
    std::istringstream words(text.substr(start + opening.size(), 40));
    std::string panels, panelsWord, rows, rowsWord, of, columns;
    words >> panels >> panelsWord >> rows >> rowsWord >> of >> columns;
    const std::vector<std::string> numbers{"zero", "one", "two", "three", "four",
                                           "five", "six", "seven", "eight", "nine"};
    const auto number = [&](const std::string& word) {
        return int(std::find(numbers.begin(), numbers.end(), word) - numbers.begin());
    };
    ASSERT_EQ(panelsWord, "panels,");
    ASSERT_EQ(rowsWord + " " + of, "rows of");
    if (!columns.empty() && columns.back() == ':')
        columns.pop_back();

    CBatchSettings settings;
    settings.leafSizes = {1, 2, 5};
    const std::string script = plotScript(resultsOf(settings), settings, "/tmp/plot.png");
    EXPECT_EQ(number(panels), occurrences(script, "\nset title '")) << panels;
    EXPECT_THAT(script, testing::HasSubstr("set multiplot layout " + std::to_string(number(rows)) + "," +
                                           std::to_string(number(columns)) + " "))
        << rows << " rows of " << columns;
}

}  // namespace
