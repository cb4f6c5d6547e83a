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
    ASSERT_EQ(tables.size(), 7u)
        << "frame costs, tree, predicted against measured, two by kind of ray, uniform lines, run";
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

int occurrences(const std::string& text, const std::string& what)
{
    int count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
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
        settings.leafGiven = true;  // as --leaf 5,8 --depth 20 give them to both rules
        settings.depthGiven = true;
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

// Rule against rule: one folded block per scene and numbers, named with the
// rule of the fewest tests, the rules side by side in the run's order, the
// least of a cost in bold; no picture, which the Pictures show.
TEST(ReportPageTest, RuleAgainstRuleSetsEachRulesFiguresSideBySide)
{
    const CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    const std::string rules = section(sweep.page(), "Rule against rule");
    ASSERT_NE(rules, "");
    const struct {
        int leaf;
        const char* fewest;
        const char* midpointTests;
        const char* sahTests;
    } groups[] = {{5, "sah", "1005", "<b>900</b>"}, {8, "midpoint", "<b>1008</b>", "2880"}};
    for (const auto& g : groups) {
        SCOPED_TRACE(g.leaf);
        const std::string leaf = std::to_string(g.leaf);
        const std::size_t start =
            rules.find("<details><summary>fence 500, leaf " + leaf + ", depth 20: fewest tests " + g.fewest + "</summary>");
        ASSERT_NE(start, std::string::npos);
        const std::string block = rules.substr(start, rules.find("</details>", start) - start);
        EXPECT_NE(block.find("<th class=\"rule\">midpoint</th><th class=\"rule\">sah</th>"), std::string::npos);
        EXPECT_EQ(rowOf(block, "tests, all rays"), std::string("<tr><th>tests, all rays</th><td class=\"figure\">") +
                                                       g.midpointTests + "</td><td class=\"figure\">" + g.sahTests +
                                                       "</td>");
    }
    EXPECT_EQ(sources(rules), std::vector<std::string>{});
    EXPECT_EQ(section(CRuleSweep({CSplitRule::CKind::sah}).page(), "Rule against rule"), "")
        << "a run of one rule has nothing to set against it";
}

// A time's lower median is bold only when its fastest-to-slowest range lies
// below every other rule's: ranges that overlap (or touch) mark nothing.
TEST(ReportPageTest, ATimeIsBoldOnlyWhenItsRangeLiesBelowTheOthers)
{
    const struct {
        double midpoint[3];  // fastest, median, slowest
        double sah[3];
        const char* frameRow;
    } cases[] = {
        {{1.0, 1.5, 2.0}, {2.5, 3.0, 3.5}, "<td class=\"figure\"><b>1.50 ms</b></td><td class=\"figure\">3.00 ms</td>"},
        {{2.5, 3.0, 3.5}, {1.0, 1.5, 2.0}, "<td class=\"figure\">3.00 ms</td><td class=\"figure\"><b>1.50 ms</b></td>"},
        {{1.0, 1.5, 2.6}, {2.5, 3.0, 3.5}, "<td class=\"figure\">1.50 ms</td><td class=\"figure\">3.00 ms</td>"},
        {{1.0, 1.5, 2.5}, {2.5, 3.0, 3.5}, "<td class=\"figure\">1.50 ms</td><td class=\"figure\">3.00 ms</td>"},
        {{1.0, 1.5, 9.0}, {1.2, 3.0, 3.5}, "<td class=\"figure\">1.50 ms</td><td class=\"figure\">3.00 ms</td>"},
    };
    for (const auto& c : cases) {
        CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
        for (CSettingResult& r : sweep.results) {
            const double* times = r.setting.split == CSplitRule::CKind::sah ? c.sah : c.midpoint;
            r.frameMinMs = r.buildMinMs = times[0];
            r.frameMs = r.buildMs = times[1];
            r.frameMaxMs = r.buildMaxMs = times[2];
        }
        const std::string rules = section(sweep.page(), "Rule against rule");
        EXPECT_EQ(rowOf(rules, "frame"), "<tr><th>frame</th>" + std::string(c.frameRow)) << c.frameRow;
        EXPECT_EQ(rowOf(rules, "build"), "<tr><th>build</th>" + std::string(c.frameRow)) << "the build's times likewise";
    }
}

// A rule whose tree failed keeps its column, which says why; no figure of
// the failed rule is marked, and the other rule's row shows the tree picture.
TEST(ReportPageTest, RuleAgainstRuleSaysWhyARuleFailed)
{
    CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    sweep.results[0].failure = "the tree is too large <8>";
    sweep.pictures.erase(sweep.pictures.begin());
    const std::string rules = section(sweep.page(), "Rule against rule");
    const std::string block = rules.substr(0, rules.find("fence 500, leaf 8"));
    EXPECT_NE(rowOf(block, "tests, all rays").find("<td class=\"figure\">failed: the tree is too large &lt;8&gt;</td>"
                                                   "<td class=\"figure\">900</td>"),
              std::string::npos)
        << "the one rule left is not marked as the least";
    EXPECT_NE(block.find("fewest tests sah"), std::string::npos);
    const std::string pictures = section(sweep.page(), "Pictures");
    EXPECT_NE(pictures.find("<td colspan=\"3\">failed: the tree is too large &lt;8&gt;</td><td rowspan=\"2\">"
                            "<a href=\"sah5-tree.png\">"),
              std::string::npos);
}

// Each picture shows once: a row per setting with its image and cost
// pictures, and the tree picture, which holds every rule's tree, once for
// the rules of one scene and numbers, beside their rows.
TEST(ReportPageTest, EachPictureShowsOnce)
{
    for (const auto& splits : {std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint},
                               std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}}) {
        const CRuleSweep sweep(splits);
        std::vector<std::string> expected;
        for (const CReportPictures& p : sweep.pictures) {
            const bool firstRule = p.setting.split == splits[0];
            expected.insert(expected.end(), {p.image, p.leafs, p.tests});
            if (firstRule)
                expected.push_back(p.tree);
        }
        EXPECT_EQ(sources(sweep.page()), expected);
        if (splits.size() > 1) {
            EXPECT_NE(section(sweep.page(), "Pictures")
                          .find("<td rowspan=\"2\"><a href=\"mid5-tree.png\"><img src=\"mid5-tree.png\" "
                                "alt=\"tree picture\"></a><br><span class=\"caption\">midpoint 500 leaves, sah 507 "
                                "leaves, a row per rule on one fill scale"),
                      std::string::npos);
        }
    }
}

// The failure's column only when a setting failed; the table's groups after
// the first fold.
TEST(ReportPageTest, TheFailureColumnShowsOnlyWhenASettingFailed)
{
    CRuleSweep sweep({CSplitRule::CKind::midpoint});
    const auto headers = [](const std::string& page) {
        std::vector<std::string> all;
        for (const auto& table : numberTables(page))
            all.insert(all.end(), table[0].begin(), table[0].end());
        return all;
    };
    const std::vector<std::string> ran = headers(sweep.page());
    EXPECT_EQ(std::find(ran.begin(), ran.end(), "failure"), ran.end());
    sweep.results[1].failure = "out of memory";
    const std::vector<std::string> failed = headers(sweep.page());
    EXPECT_NE(std::find(failed.begin(), failed.end(), "failure"), failed.end());
    EXPECT_EQ(occurrences(section(sweep.page(), "Table"), "<details><summary>"), 6);  // every group but the first
}

// The Leaf sizes section: a row per setting named with its rule, in the order
// of the results; the difference pictures only when they were written.
TEST(ReportPageTest, LeafSizesNameEverySettingsRuleAndTheDifferenceShowsWhenWritten)
{
    const CRuleSweep sweep({CSplitRule::CKind::midpoint, CSplitRule::CKind::sah});
    const std::string page = sweep.page();
    const std::string sizes = page.substr(page.find("<details><summary>Leaf sizes</summary>"));
    std::size_t at = 0;
    for (const char* setting : {"leaf 5<br>depth 20<br>midpoint", "leaf 5<br>depth 20<br>sah",
                                "leaf 8<br>depth 20<br>midpoint", "leaf 8<br>depth 20<br>sah"}) {
        const std::size_t found = sizes.find(std::string("<th class=\"setting\">fence 500<br>") + setting + "</th>", at);
        ASSERT_NE(found, std::string::npos) << setting << " in its place";
        at = found + 1;
    }
    EXPECT_EQ(occurrences(sizes, "<td title=\"3 leaves\">"), 4) << "each setting's bins";
    const std::string single = CRuleSweep({CSplitRule::CKind::midpoint}).page();
    EXPECT_EQ(single.substr(single.find("<summary>Leaf sizes")).find("<br>midpoint</th>"), std::string::npos)
        << "a run of the midpoint rule alone does not name it";

    EXPECT_EQ(section(sweep.page(), "Difference"), "");
    const std::string difference = section(
        reportHtml({}, sweep.settings, sweep.results, sweep.pictures, "", "no plot",
                   {"difference-leafs.png", "difference-tests.png"}),
        "Difference");
    EXPECT_EQ(sources(difference), (std::vector<std::string>{"difference-leafs.png", "difference-tests.png"}));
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

namespace {

// Rule against rule says in words which rule wins on camera rays and on
// uniform lines, each cost with the other rule's figure; where sah's own
// numbers stand in for the command line's, the two rules are still one
// point, each column naming its leaf and depth.
TEST(ReportPageTest, RuleAgainstRuleSaysWhichRuleWinsOnWhichRays)
{
    CBatchSettings settings;
    settings.fenceSizes = {500};
    settings.splits = {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah};
    std::vector<CSettingResult> results;
    for (const CTreeSetting& setting : sweepSettings(settings)) {
        const bool sah = setting.split == CSplitRule::CKind::sah;
        CSettingResult r;
        r.setting = setting;
        r.width = 30;
        r.height = 20;
        r.leaves = sah ? 200 : 500;
        // Camera rays: sah tests fewer, midpoint visits fewer leaves.
        r.statistics.kinds[int(CRayKind::camera)] = {600, 500, sah ? 2000 : 1500, sah ? 4000 : 6000, 0};
        // Uniform lines: midpoint tests fewer to the first hit, sah through the whole box; a tie in visits.
        r.uniform = {1000, 700, 9.0, 2.5, sah ? 10.0 : 11.0, 2.0, sah ? 8.0 : 7.5};
        results.push_back(r);
    }
    ASSERT_EQ(results[1].setting.leafSize, 1);

    const std::string rules = section(reportHtml({}, settings, results, {}, "", "no plot"), "Rule against rule");
    EXPECT_NE(rules.find("<details><summary>fence 500: fewest tests "), std::string::npos);
    EXPECT_NE(rules.find("<th class=\"rule\">midpoint<br><span class=\"note\">leaf 5, depth 20</span></th>"
                         "<th class=\"rule\">sah<br><span class=\"note\">leaf 1, depth 18 (auto)</span></th>"),
              std::string::npos);
    const std::size_t start = rules.find("<p class=\"winners\">");
    ASSERT_NE(start, std::string::npos);
    const std::string words = rules.substr(start, rules.find("</p>", start) - start);
    EXPECT_EQ(words,
              "<p class=\"winners\">Camera rays: <b>sah</b> makes the fewest tests per ray in the scene box (8.00; "
              "midpoint 12.00), and <b>midpoint</b> makes the fewest leaf visits (3.00; sah 4.00). Uniform lines: to "
              "the first hit, <b>midpoint</b> makes the fewest tests per line (7.50; sah 8.00), and midpoint and sah "
              "make as many leaf visits (2.00); through the whole box, <b>sah</b> makes the fewest tests per line "
              "(10.00; midpoint 11.00), and midpoint and sah make as many leaf visits (2.50).");
    EXPECT_EQ(rowOf(rules, "tests per uniform line, to the first hit"),
              "<tr><th>tests per uniform line, to the first hit</th><td class=\"figure\"><b>7.50</b></td>"
              "<td class=\"figure\">8.00</td>");

    // Without uniform lines the words say so, and their figures are left out.
    settings.uniformRays = 0;
    for (CSettingResult& r : results)
        r.uniform = CUniformLineMeans();
    const std::string without = section(reportHtml({}, settings, results, {}, "", "no plot"), "Rule against rule");
    EXPECT_NE(without.find("Uniform lines: none followed (--uniform-rays 0).</p>"), std::string::npos);
    EXPECT_EQ(rowOf(without, "tests per uniform line, to the first hit"), "");
}

}  // namespace
