#include "batch/report/reportPage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    ASSERT_EQ(tables.size(), 4u) << "frame costs, tree, predicted against measured, run";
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

}  // namespace
