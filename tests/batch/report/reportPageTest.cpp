#include "batch/report/reportPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "batch/options/sweep.h"
#include "batch/report/table.h"

namespace {

// The text between open and close from at on, moving at past it; npos when there is none.
std::string nextBetween(const std::string& text, const std::string& open, const std::string& close, std::size_t& at)
{
    const std::size_t start = text.find(open, at);
    const std::size_t end = start == std::string::npos ? start : text.find(close, start + open.size());
    if (end == std::string::npos) {
        at = std::string::npos;
        return {};
    }
    at = end + close.size();
    return text.substr(start + open.size(), end - start - open.size());
}

// Each of the page's numbers tables, as rows of cell texts (header cells and
// data cells alike), without the places a cell may break (<wbr>).
std::vector<std::vector<std::vector<std::string>>> numberTables(const std::string& page)
{
    std::vector<std::vector<std::vector<std::string>>> tables;
    for (std::size_t at = 0;;) {
        const std::string table = nextBetween(page, "<table class=\"numbers\">", "</table>", at);
        if (at == std::string::npos)
            return tables;
        std::vector<std::vector<std::string>>& rows = tables.emplace_back();
        for (std::size_t row = 0;;) {
            const std::string cells = nextBetween(table, "<tr>", "</tr>", row);
            if (row == std::string::npos)
                break;
            rows.emplace_back();
            for (std::size_t cell = 0;;) {
                const std::size_t open = cells.find('<', cell);
                if (open == std::string::npos)
                    break;
                const bool header = cells.compare(open, 3, "<th") == 0;
                const std::size_t start = cells.find('>', open) + 1;
                const std::size_t end = cells.find(header ? "</th>" : "</td>", start);
                std::string text = cells.substr(start, end - start);
                cell = end + 5;
                for (std::size_t wbr = text.find("<wbr>"); wbr != std::string::npos; wbr = text.find("<wbr>"))
                    text.erase(wbr, 5);
                rows.back().push_back(text);
            }
        }
    }
}

// The page's tables put back into the CSV's columns: a column's cells from
// the table that holds it, and "" for a column no table holds. The columns
// that name a setting stand in every table, the others in one.
std::vector<std::vector<std::string>> joinedColumns(const std::vector<std::vector<std::vector<std::string>>>& tables,
                                                    const std::vector<std::string>& csvHeader)
{
    const std::vector<std::string> naming{"scene", "panels", "leaf_size", "depth", "split"};
    std::vector<std::vector<std::string>> joined(csvHeader.size());
    for (std::size_t c = 0; c < csvHeader.size(); ++c) {
        int holders = 0;
        for (const auto& table : tables) {
            const auto column = std::find(table[0].begin(), table[0].end(), csvHeader[c]);
            if (column == table[0].end())
                continue;
            ++holders;
            std::vector<std::string> cells;
            for (const auto& row : table)
                cells.push_back(row.at(std::size_t(column - table[0].begin())));
            if (holders > 1) {
                EXPECT_EQ(cells, joined[c]) << csvHeader[c] << " differs between tables";
            }
            joined[c] = cells;
        }
        const bool namesSetting = std::find(naming.begin(), naming.end(), csvHeader[c]) != naming.end();
        EXPECT_EQ(holders, namesSetting ? int(tables.size()) : 1) << csvHeader[c];
    }
    return joined;
}

// The page's tables hold every CSV column once, the setting's names in each,
// and each cell as the CSV has it, escaped; a column no group names (the MPI
// ranks) joins the last group.
TEST(ReportPageTest, TablesHoldTheCsvsCellsEvenWhenAFailureHoldsCommasAndQuotes)
{
    CBatchSettings settings;
    CSettingResult ran;
    ran.setting = {500, 5, 20};
    ran.leaves = 544;
    ran.ranks = 4;
    ran.statistics.shadeRays = 60000;
    CSettingResult failed;
    failed.setting = {4194304, 1, 1000};
    failed.failure = "the tree is too large (2, or more, \"leaves\"); lower --depth";
    const std::vector<CSettingResult> results{ran, failed};

    const auto tables = numberTables(reportHtml({}, settings, results, {}, "", "no plot"));
    ASSERT_EQ(tables.size(), 6u) << "frame costs, tree, predicted against measured, two by kind of ray, run";
    const std::vector<std::vector<std::string>> cells = csvCells(results, settings);
    const std::vector<std::vector<std::string>> joined = joinedColumns(tables, cells[0]);
    for (std::size_t c = 0; c < cells[0].size(); ++c) {
        SCOPED_TRACE(cells[0][c]);
        ASSERT_EQ(joined[c].size(), cells.size());
        for (std::size_t r = 0; r < cells.size(); ++r)
            EXPECT_EQ(joined[c][r], htmlEscape(cells[r][c]));
    }
    const auto failureColumn = std::find(cells[0].begin(), cells[0].end(), "failure") - cells[0].begin();
    EXPECT_EQ(joined[std::size_t(failureColumn)][2], htmlEscape(failed.failure));
    EXPECT_NE(std::find(tables.back()[0].begin(), tables.back()[0].end(), "ranks"), tables.back()[0].end());
    EXPECT_EQ(tables[0][1][5], "544") << "the frame costs follow the five columns that name the setting";
}

// The page's section under <h2>title</h2>, up to the next; "" when there is none.
std::string section(const std::string& page, const std::string& title)
{
    const std::size_t start = page.find("<h2>" + title + "</h2>");
    if (start == std::string::npos)
        return {};
    const std::size_t end = page.find("<h2>", start + 4);
    return page.substr(start, (end == std::string::npos ? page.size() : end) - start);
}

// The text of the table row that starts with its heading cell <th>name</th>.
std::string rowOf(const std::string& text, const std::string& name)
{
    const std::size_t start = text.find("<tr><th>" + name + "</th>");
    if (start == std::string::npos)
        return {};
    return text.substr(start, text.find("</tr>", start) - start);
}

// Every src="..." in text, in order.
std::vector<std::string> sources(const std::string& text)
{
    std::vector<std::string> found;
    for (std::size_t at = text.find("src=\""); at != std::string::npos; at = text.find("src=\"", at + 1))
        found.push_back(text.substr(at + 5, text.find('"', at + 5) - at - 5));
    return found;
}

// A sweep over both rules and two leaf sizes, with counts that tell every
// setting apart (the heuristic tests less at leaf 5, more at leaf 8) and
// pictures named after their setting.
struct CRuleSweep {
    CBatchSettings settings;
    std::vector<CSettingResult> results;
    std::vector<CReportPictures> pictures;

    explicit CRuleSweep(std::vector<CSplitRule::CKind> splits)
    {
        settings.fenceSizes = {500};
        settings.leafSizes = {5, 8};
        settings.splits = splits;
        for (const CTreeSetting& setting : sweepSettings(settings)) {
            const bool sah = setting.split == CSplitRule::CKind::sah;
            CSettingResult r;
            r.setting = setting;
            r.width = 30;
            r.height = 20;
            r.leaves = 100 * setting.leafSize + (sah ? 7 : 0);
            r.statistics.leafsVisited = 5000 + setting.leafSize;
            r.statistics.intersectionTests = sah ? (setting.leafSize == 5 ? 900 : 2880) : 1000 + setting.leafSize;
            r.tree.leaves = r.leaves;
            r.tree.leafSizes = {1, 2, 3};
            results.push_back(r);
            const std::string name = std::string(sah ? "sah" : "mid") + std::to_string(setting.leafSize);
            CReportPictures p;
            p.setting = setting;
            p.image = name + "-image.png";
            p.leafs = name + "-leafs.png";
            p.tests = name + "-tests.png";
            p.tree = name + "-tree.png";
            pictures.push_back(p);
        }
    }
    std::string page() const { return reportHtml({}, settings, results, pictures, "", "no plot"); }
};

// Rule against rule: one block per scene and numbers, the rules side by side
// in the run's order, each column with its own rule's cost and tree pictures,
// the least of a cost in bold and the rule with the fewest tests named.
TEST(ReportPageTest, RuleAgainstRuleShowsEachRulesPicturesUnderItsName)
{
    const CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    const std::string rules = section(sweep.page(), "Rule against rule");
    ASSERT_NE(rules, "");
    const struct {
        int leaf;
        const char* fewest;
        const char* midpointTests;
        const char* sahTests;
        const char* sahCaption;
    } groups[] = {{5, "sah", "1005", "<b>900</b>", "tests: total 900, mean 1.5 per pixel"},
                  {8, "midpoint", "<b>1008</b>", "2880", "tests: total 2880, mean 4.8 per pixel"}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.leaf);
        const std::string leaf = std::to_string(g.leaf);
        const std::size_t start = rules.find("<h3>fence 500, leaf " + leaf + ", depth 20</h3>");
        ASSERT_NE(start, std::string::npos);
        const std::string block = rules.substr(start, rules.find("<h3>", start + 4) - start);
        EXPECT_NE(block.find("<th class=\"rule\">midpoint</th><th class=\"rule\">sah</th>"), std::string::npos);
        EXPECT_NE(block.find(std::string("Fewest tests: ") + g.fewest + "."), std::string::npos);
        EXPECT_EQ(rowOf(block, "tests, all rays"), std::string("<tr><th>tests, all rays</th><td class=\"figure\">") +
                                                       g.midpointTests + "</td><td class=\"figure\">" + g.sahTests +
                                                       "</td>");
        for (const char* kind : {"tests", "leafs"}) {
            const std::string row =
                rowOf(block, kind == std::string("tests") ? "tests per pixel" : "leaf visits per pixel");
            EXPECT_EQ(sources(row), (std::vector<std::string>{"mid" + leaf + "-" + kind + ".png",
                                                              "sah" + leaf + "-" + kind + ".png"}))
                << kind;
        }
        // Every rule's tree is in each rule's tree picture: one, across both columns.
        const std::string trees = rowOf(block, "trees");
        EXPECT_EQ(sources(trees), std::vector<std::string>{"mid" + leaf + "-tree.png"});
        EXPECT_NE(trees.find("<td colspan=\"2\">"), std::string::npos);
        EXPECT_NE(trees.find("midpoint " + std::to_string(100 * g.leaf) + " leaves, sah " +
                             std::to_string(100 * g.leaf + 7) + " leaves"),
                  std::string::npos);
        EXPECT_NE(rowOf(block, "tests per pixel").find(g.sahCaption), std::string::npos)
            << "the cost picture's caption as text";
    }
    EXPECT_EQ(section(CRuleSweep({CSplitRule::CKind::sah}).page(), "Rule against rule"), "")
        << "a run of one rule has nothing to set against it";
}

// A rule whose tree failed keeps its column, which says why, beside the
// other rule's pictures; no figure of the failed rule is marked.
TEST(ReportPageTest, RuleAgainstRuleSaysWhyARuleFailed)
{
    CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    sweep.results[1].failure = "the tree is too large <8>";
    sweep.pictures.erase(sweep.pictures.begin() + 1);
    const std::string rules = section(sweep.page(), "Rule against rule");
    const std::string block = rules.substr(0, rules.find("<h3>fence 500, leaf 8"));
    EXPECT_NE(rowOf(block, "tests, all rays").find("<td class=\"figure\">1005</td><td class=\"figure\">failed: "
                                                   "the tree is too large &lt;8&gt;</td>"),
              std::string::npos)
        << "the one rule left is not marked as the least";
    EXPECT_EQ(sources(rowOf(block, "trees")), std::vector<std::string>{"mid5-tree.png"});
    EXPECT_EQ(sources(rowOf(block, "tests per pixel")), std::vector<std::string>{"mid5-tests.png"});
    EXPECT_NE(block.find("Fewest tests: midpoint."), std::string::npos);
}

// The Trees section: a row per setting named with its rule, in the order of
// the results; the difference pictures only when they were written.
TEST(ReportPageTest, TreesNameEverySettingsRuleAndTheDifferenceShowsWhenWritten)
{
    const CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    const std::string trees = section(sweep.page(), "Trees");
    std::size_t at = 0;
    for (const char* setting : {"leaf 5<br>depth 20<br>midpoint", "leaf 5<br>depth 20<br>sah",
                                "leaf 8<br>depth 20<br>midpoint", "leaf 8<br>depth 20<br>sah"}) {
        const std::size_t found = trees.find(std::string("<th class=\"setting\">fence 500<br>") + setting + "</th>", at);
        ASSERT_NE(found, std::string::npos) << setting << " in its place";
        at = found + 1;
    }
    EXPECT_NE(trees.find("<td>507</td>"), std::string::npos) << "the heuristic's leaves at leaf 5";
    EXPECT_EQ(section(CRuleSweep({CSplitRule::CKind::midpoint}).page(), "Trees").find("<br>midpoint</th>"),
              std::string::npos)
        << "a run of the midpoint rule alone does not name it";

    EXPECT_EQ(section(sweep.page(), "Difference"), "");
    const std::string difference = section(
        reportHtml({}, sweep.settings, sweep.results, sweep.pictures, "", "no plot",
                   {"difference-leafs.png", "difference-tests.png"}),
        "Difference");
    EXPECT_EQ(sources(difference), (std::vector<std::string>{"difference-leafs.png", "difference-tests.png"}));
}

// Each kind's counts per ray of the kind that met the scene box; a kind
// without such rays shows 0, a failed setting its escaped failure.
TEST(ReportPageTest, CostsByKindOfRayArePerRayOfEachKindInTheBox)
{
    CBatchSettings settings;
    CSettingResult ran;
    ran.setting = {500, 5, 20};
    ran.statistics.kinds[int(CRayKind::camera)] = {100, 80, 160, 800, 120};
    ran.statistics.kinds[int(CRayKind::shadow)] = {50, 50, 100, 250, 10};
    ran.statistics.kinds[int(CRayKind::reflected)] = {10, 8, 4, 40, 2};
    ran.statistics.intersectionTests = 1090;
    CSettingResult noMirrors = ran;
    noMirrors.setting = {500, 2, 20};
    noMirrors.statistics.kinds[int(CRayKind::reflected)] = {};
    noMirrors.statistics.intersectionTests = 0;
    CSettingResult failed;
    failed.setting = {4194304, 1, 1000};
    failed.failure = "out of <memory> & more";
    const std::string page = reportHtml({}, settings, {ran, noMirrors, failed}, {}, "", "no plot");

    std::size_t at = page.find("<h2>Costs by kind of ray</h2>");
    ASSERT_NE(at, std::string::npos);
    const std::string table = nextBetween(page, "<table class=\"trees\">", "</table>", at);
    std::vector<std::string> rows;
    for (std::size_t row = 0;;) {
        const std::string cells = nextBetween(table, "<tr>", "</tr>", row);
        if (row == std::string::npos)
            break;
        rows.push_back(cells.substr(cells.find("</th>") + 5));
    }
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], "<td>80 / 50 / 8</td><td>2.00 / 2.00 / 0.50</td><td>10.00 / 5.00 / 5.00</td>"
                       "<td>1.50 / 0.20 / 0.25</td><td>12.1 %</td>");
    EXPECT_EQ(rows[2], "<td>80 / 50 / 0</td><td>2.00 / 2.00 / 0.00</td><td>10.00 / 5.00 / 0.00</td>"
                       "<td>1.50 / 0.20 / 0.00</td><td>none</td>");
    EXPECT_EQ(rows[3], "<td colspan=\"5\">failed: out of &lt;memory&gt; &amp; more</td>");
}

// The settings and the table's first column say what the run's scenes count.
TEST(ReportPageTest, TheCountIsNamedForTheRunsScenes)
{
    const struct {
        std::vector<CSceneKind> scenes;
        const char* setting;  // the Settings row of the counts
        const char* header;   // the tables' first column after the scene
    } cases[] = {
        {{CSceneKind::fence}, "<tr><td>numFenceElements</td><td>2000</td></tr>", "panels"},
        {{CSceneKind::scatter}, "<tr><td>squares</td><td>2000</td></tr>", "squares"},
        {{CSceneKind::fence, CSceneKind::clusters}, "<tr><td>numFenceElements or squares</td><td>2000</td></tr>",
         "panels or squares"},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        settings.scenes = c.scenes;
        settings.fenceSizes = {2000};
        std::vector<CSettingResult> results;
        for (const CTreeSetting& setting : sweepSettings(settings))
            results.emplace_back().setting = setting;
        const std::string page = reportHtml({}, settings, results, {}, "", "no plot");
        EXPECT_NE(page.find(c.setting), std::string::npos) << c.setting;
        const auto tables = numberTables(page);
        ASSERT_FALSE(tables.empty());
        EXPECT_EQ(tables[0][0][1], c.header);
    }
}

}  // namespace
