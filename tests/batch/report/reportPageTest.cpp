#include "batch/report/reportPage.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "batch/report/table.h"

namespace {

// The page's numbers table, as rows of cell texts (header cells and data cells alike).
std::vector<std::vector<std::string>> tableRows(const std::string& page)
{
    const std::size_t start = page.find("<table class=\"numbers\">");
    const std::size_t end = page.find("</table>", start);
    const std::string table = page.substr(start, end - start);
    std::vector<std::vector<std::string>> rows;
    const std::regex rowPattern("<tr>(.*?)</tr>");
    const std::regex cellPattern("<t[hd]>([^<]*)</t[hd]>");
    for (std::sregex_iterator row(table.begin(), table.end(), rowPattern), last; row != last; ++row) {
        const std::string cells = (*row)[1];
        rows.emplace_back();
        for (std::sregex_iterator cell(cells.begin(), cells.end(), cellPattern); cell != last; ++cell)
            rows.back().push_back((*cell)[1]);
    }
    return rows;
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

    const std::vector<std::vector<std::string>> rows = tableRows(reportHtml(settings, results, {}, "", "no plot"));
    const std::vector<std::vector<std::string>> cells = csvCells(results);
    ASSERT_EQ(rows.size(), 3u);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(r);
        ASSERT_EQ(rows[r].size(), cells[0].size());
        for (std::size_t c = 0; c < cells[r].size(); ++c)
            EXPECT_EQ(rows[r][c], htmlEscape(cells[r][c]));
    }
    EXPECT_EQ(rows[2].back(), htmlEscape(failed.failure));
    EXPECT_EQ(rows[1][3], "544");
}

}  // namespace
