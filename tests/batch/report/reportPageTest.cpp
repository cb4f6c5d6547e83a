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

// The page's numbers table, as rows of cell texts (header cells and data cells
// alike), without the places a header may break (<wbr>).
std::vector<std::vector<std::string>> tableRows(const std::string& page)
{
    std::size_t at = 0;
    const std::string table = nextBetween(page, "<table class=\"numbers\">", "</table>", at);
    std::vector<std::vector<std::string>> rows;
    for (std::size_t row = 0;;) {
        const std::string cells = nextBetween(table, "<tr>", "</tr>", row);
        if (row == std::string::npos)
            return rows;
        rows.emplace_back();
        for (std::size_t cell = 0;;) {
            const bool header = cells.compare(cell, 4, "<th>") == 0;
            std::string text = nextBetween(cells, header ? "<th>" : "<td>", header ? "</th>" : "</td>", cell);
            if (cell == std::string::npos)
                break;
            for (std::size_t wbr = text.find("<wbr>"); wbr != std::string::npos; wbr = text.find("<wbr>"))
                text.erase(wbr, 5);
            rows.back().push_back(text);
        }
    }
}

TEST(ReportPageTest, TableCellsAreTheCsvsCellsEvenWhenAFailureHoldsCommasAndQuotes)
{
    CBatchSettings settings;
    CSettingResult ran;
    ran.setting = {500, 5, 20};
    ran.leaves = 544;
    ran.statistics.shadeRays = 60000;
    CSettingResult failed;
    failed.setting = {4194304, 1, 1000};
    failed.failure = "the tree is too large (2, or more, \"leaves\"); lower --depth";
    const std::vector<CSettingResult> results{ran, failed};

    const std::vector<std::vector<std::string>> rows = tableRows(reportHtml({}, settings, results, {}, "", "no plot"));
    const std::vector<std::vector<std::string>> cells = csvCells(results, settings);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(rows[r].size(), cells[0].size());
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            EXPECT_EQ(rows[r][c], htmlEscape(cells[r][c]));
    }
    const auto failureColumn = std::find(rows[0].begin(), rows[0].end(), "failure") - rows[0].begin();
    ASSERT_LT(std::size_t(failureColumn), rows[0].size());
    EXPECT_EQ(rows[2][std::size_t(failureColumn)], htmlEscape(failed.failure));
    EXPECT_EQ(rows[1][3], "544");
}

}  // namespace
