// The sweep report as a browser shows it: headless Chromium opens the page
// from the file system and the page itself says whether every image loaded.

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/childProcess.h"
#include "support/pngRead.h"
#include "support/scratchDirectoryTest.h"

namespace fs = std::filesystem;

namespace {

const char* const chromium = "/usr/bin/chromium";

// Appended to a copy of the page: once everything has loaded, it writes into
// the page how many images it has and which of them did not load, and the
// numbers tables' cells as the browser reads them, a line per row and a line
// "--" after each table.
const char* const imageCheck = R"(<script>
window.addEventListener('load', function () {
  var broken = [];
  for (var i = 0; i < document.images.length; ++i) {
    var image = document.images[i];
    if (!image.complete || image.naturalWidth === 0)
      broken.push(image.getAttribute('src'));
  }
  var result = document.createElement('pre');
  result.id = 'imageCheck';
  result.textContent = 'images ' + document.images.length + ' broken ' + broken.length + ' [' + broken.join(' ') + ']';
  document.body.appendChild(result);
  var lines = [];
  document.querySelectorAll('table.numbers').forEach(function (t) {
    var rows = t.querySelectorAll('tr');
    for (var r = 0; r < rows.length; ++r) {
      var cells = rows[r].querySelectorAll('th, td');
      var texts = [];
      for (var c = 0; c < cells.length; ++c)
        texts.push(cells[c].textContent);
      lines.push(texts.join(','));
    }
    lines.push('--');
  });
  var table = document.createElement('pre');
  table.id = 'tableCheck';
  table.textContent = lines.join('\n');
  document.body.appendChild(table);
});
</script>
)";

// The tables the check script wrote, put back into the columns of csv, a
// line per row: each column from the first table that holds it.
std::string joinedTables(const std::string& written, const std::string& csv)
{
    auto split = [](const std::string& text, char at) {
        std::vector<std::string> parts;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find(at, start)) != std::string::npos; start = end + 1)
            parts.push_back(text.substr(start, end - start));
        parts.push_back(text.substr(start));
        return parts;
    };
    std::vector<std::vector<std::vector<std::string>>> tables(1);
    for (const std::string& line : split(written, '\n')) {
        if (line == "--")
            tables.emplace_back();
        else
            tables.back().push_back(split(line, ','));
    }
    const std::vector<std::string> csvLines = split(csv, '\n');
    const std::vector<std::string> header = split(csvLines[0], ',');
    std::vector<std::string> joined(csvLines.size() - 1);
    for (std::size_t c = 0; c < header.size(); ++c) {
        bool held = false;
        for (const auto& table : tables) {
            if (table.empty())
                continue;
            const auto column = std::find(table[0].begin(), table[0].end(), header[c]);
            if (column == table[0].end())
                continue;
            for (std::size_t r = 0; r < joined.size() && r < table.size(); ++r)
                joined[r] += (c == 0 ? "" : ",") + table[r].at(std::size_t(column - table[0].begin()));
            held = true;
            break;
        }
        // A column no table holds (the failure's, when nothing failed) is empty.
        if (!held) {
            joined[0] += "," + header[c];
            for (std::size_t r = 1; r < joined.size(); ++r)
                joined[r] += ",";
        }
    }
    std::string text;
    for (const std::string& line : joined)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

class ReportBrowserTest : public CScratchDirectoryTest {
protected:
    // Chromium with a profile of its own, nothing fetched in the background.
    CChildProcess* startChromium(const std::vector<std::string>& extra)
    {
        std::vector<std::string> arguments{"--headless", "--disable-gpu", "--no-first-run",
                                           "--disable-background-networking", "--disable-component-update",
                                           "--disable-sync", "--user-data-dir=" + file("profile" + std::to_string(runs++))};
        if (geteuid() == 0)
            arguments.push_back("--no-sandbox");
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        CChildOptions options;
        options.unset = {"DISPLAY"};
        browser = std::make_unique<CChildProcess>(chromium, arguments, options);
        return browser.get();
    }

    // The page as the browser holds it once the check script has run.
    std::string checkedPage(const fs::path& page)
    {
        CChildProcess* run = startChromium({"--virtual-time-budget=10000", "--dump-dom", "file://" + page.string()});
        EXPECT_TRUE(run->waitForExit(CTimeout(120000))) << "chromium is still running";
        return run->output();
    }

    // What the check script wrote into the page as the element of that id, or "".
    static std::string written(const std::string& dom, const std::string& id)
    {
        const std::string start = "<pre id=\"" + id + "\">";
        const std::size_t at = dom.find(start);
        if (at == std::string::npos)
            return "";
        const std::size_t end = dom.find("</pre>", at);
        return dom.substr(at + start.size(), end - at - start.size());
    }

    std::string checkPage(const fs::path& page) { return written(checkedPage(page), "imageCheck"); }

    // A copy of the page with the check script, beside it.
    fs::path withCheck(const fs::path& report, const std::string& page)
    {
        std::ofstream(report / "check.html") << page.substr(0, page.rfind("</body>")) << imageCheck << "</body></html>\n";
        return report / "check.html";
    }

    std::unique_ptr<CChildProcess> browser;
    int runs = 0;
};

TEST_F(ReportBrowserTest, EveryImageOfThePageLoadsFromTheFileSystem)
{
    if (!fs::exists(chromium))
        GTEST_SKIP() << chromium << " is not installed";
    const fs::path report = directory / "report";
    {
        CChildProcess tool(RAYTRACERBATCH_PATH,
                           {"--size", "60x40", "--fence", "20", "--leaf", "2,5", "--report", report.string()});
        ASSERT_TRUE(tool.waitForExit(CTimeout(120000)));
        ASSERT_TRUE(tool.status().exited && tool.status().code == 0) << tool.status() << "\n" << tool.errors();
    }

    // Self-contained: no script and nothing from elsewhere; every picture beside the page.
    const std::string page = contents(report / "index.html");
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("http:"), std::string::npos);
    EXPECT_EQ(page.find("https:"), std::string::npos);
    std::vector<std::string> sources;
    for (std::size_t at = page.find("src=\""); at != std::string::npos; at = page.find("src=\"", at + 1)) {
        const std::size_t start = at + 5;
        sources.push_back(page.substr(start, page.find('"', start) - start));
    }
    // The plot, and for each of the two settings its image, two cost pictures and tree picture.
    ASSERT_EQ(sources.size(), 9u);
    for (const std::string& name : sources)
        EXPECT_TRUE(fs::is_regular_file(report / name)) << name;

    EXPECT_EQ(checkPage(withCheck(report, page)), "images 9 broken 0 []");

    // The check sees a picture that is not there.
    fs::remove(report / sources.back());
    EXPECT_EQ(checkPage(report / "check.html"), "images 9 broken 1 [" + sources.back() + "]");
    fs::remove(report / "check.html");
}

// A screenshot of the page as it opens, kept beside the other test artifacts,
// of a page whose images all load and whose table the browser reads as the
// CSV of the same run holds it.
TEST_F(ReportBrowserTest, ScreenshotOfTheReport)
{
    if (!fs::exists(chromium))
        GTEST_SKIP() << chromium << " is not installed";
    const fs::path report = directory / "report";
    {
        CChildProcess tool(RAYTRACERBATCH_PATH, {"--fence", "500", "--leaf", "1,2,5,10,20", "--report", report.string(),
                                                 "--csv", file("table.csv")});
        ASSERT_TRUE(tool.waitForExit(CTimeout(120000)));
        ASSERT_TRUE(tool.status().exited && tool.status().code == 0) << tool.errors();
    }
    const std::string dom = checkedPage(withCheck(report, contents(report / "index.html")));
    EXPECT_EQ(written(dom, "imageCheck"), "images 21 broken 0 []") << "the plot and four pictures for each of five settings";
    const std::string csv = contents(file("table.csv"));
    EXPECT_EQ(joinedTables(written(dom, "tableCheck"), csv), csv.substr(0, csv.size() - 1));
    fs::remove(report / "check.html");

    fs::create_directories(CORVEL_ARTIFACTS_DIR);
    const fs::path screenshot = fs::path(CORVEL_ARTIFACTS_DIR) / "report.png";
    fs::remove(screenshot);
    CChildProcess* run = startChromium({"--window-size=1600,3200", "--screenshot=" + screenshot.string(),
                                        "file://" + (report / "index.html").string()});
    ASSERT_TRUE(run->waitForExit(CTimeout(120000)));
    ASSERT_TRUE(fs::exists(screenshot)) << run->errors();
    EXPECT_EQ(contents(screenshot).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    // The window's size, and more on it than the page's white.
    CImage shot;
    ASSERT_TRUE(readPng(screenshot.string(), shot));
    EXPECT_EQ(shot.width, 1600);
    EXPECT_EQ(shot.height, 3200);
    std::size_t coloured = 0;
    for (std::size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
        coloured += shot.rgb[i] != shot.rgb[i + 1] || shot.rgb[i + 1] != shot.rgb[i + 2];
    EXPECT_GT(coloured, shot.rgb.size() / 3 / 20) << "fewer than one pixel in twenty has a colour: no pictures shown";
}

// Appended to a copy of the page: once everything has loaded, it writes into
// the page every element that scrolls sideways or reaches past the window's
// right edge, and "page" when the page scrolls.
const char* const widthCheck = R"(<script>
window.addEventListener('load', function () {
  var wide = [];
  if (document.documentElement.scrollWidth > window.innerWidth)
    wide.push('page');
  document.querySelectorAll('body *').forEach(function (e) {
    var overflow = getComputedStyle(e).overflowX;
    if (((overflow === 'auto' || overflow === 'scroll') && e.scrollWidth > e.clientWidth + 1) ||
        e.getBoundingClientRect().right > window.innerWidth)
      wide.push(e.tagName.toLowerCase() + '.' + e.className);
  });
  var result = document.createElement('pre');
  result.id = 'widthCheck';
  result.textContent = 'scrolling sideways [' + wide.join(' ') + ']';
  document.body.appendChild(result);
});
</script>
)";

// The page of a sweep over both split rules fits a window 1400 pixels wide:
// nothing on it scrolls sideways, not even the table of every CSV column. It
// says what run made it, and shows the pictures' captions as text.
TEST_F(ReportBrowserTest, FitsA1400PixelWindowAndSaysWhatRunMadeIt)
{
    if (!fs::exists(chromium))
        GTEST_SKIP() << chromium << " is not installed";
    const fs::path report = directory / "report";
    {
        CChildProcess tool(RAYTRACERBATCH_PATH, {"--size", "300x200", "--fence", "20", "--leaf", "1,5", "--depth",
                                                 "4,8", "--split", "midpoint,sah", "--frames", "1", "--report",
                                                 report.string()});
        ASSERT_TRUE(tool.waitForExit(CTimeout(120000)));
        ASSERT_TRUE(tool.status().exited && tool.status().code == 0) << tool.status() << "\n" << tool.errors();
    }
    const std::string page = contents(report / "index.html");
    EXPECT_NE(page.find("<code>RayTracerBatch --size 300x200 --fence 20 --leaf 1,5 --depth 4,8 --split midpoint,sah "
                        "--frames 1 --report " +
                        report.string() + "</code>"),
              std::string::npos);
    EXPECT_NE(page.find("<td>RayTracerBatch " CORVEL_VERSION "</td>"), std::string::npos);
    EXPECT_NE(page.find(" UTC</td>"), std::string::npos);
    EXPECT_NE(page.find(" hardware threads</td>"), std::string::npos);
    EXPECT_NE(page.find("leaf visits: total "), std::string::npos);

    // Every folded section opened, so that what it holds is measured too.
    std::string opened = page.substr(0, page.rfind("</body>"));
    for (std::size_t at = opened.find("<details>"); at != std::string::npos; at = opened.find("<details>", at))
        opened.replace(at, 9, "<details open>");
    std::ofstream(report / "check.html") << opened << widthCheck << "</body></html>\n";
    CChildProcess* run = startChromium({"--window-size=1400,1000", "--virtual-time-budget=10000", "--dump-dom",
                                        "file://" + (report / "check.html").string()});
    ASSERT_TRUE(run->waitForExit(CTimeout(120000))) << "chromium is still running";
    const std::string& dom = run->output();
    const std::size_t start = dom.find("<pre id=\"widthCheck\">");
    ASSERT_NE(start, std::string::npos) << dom.substr(0, 2000);
    EXPECT_EQ(dom.substr(start, dom.find("</pre>", start) - start), "<pre id=\"widthCheck\">scrolling sideways []");

    // A run over both rules has its sections in this order, and every picture of them loads, once: the
    // plot; for each of the eight settings its image and two cost pictures; for each of the four scenes
    // and numbers the picture of both rules' trees.
    std::size_t at = 0;
    for (const char* section : {"<h2>Table</h2>", "<h2>Plot</h2>", "<h2>Rule against rule</h2>", "<h2>Pictures</h2>",
                                "<summary>Leaf sizes</summary>"}) {
        at = page.find(section, at);
        ASSERT_NE(at, std::string::npos) << section << " missing or out of its place";
    }
    EXPECT_EQ(checkPage(withCheck(report, page)), "images 29 broken 0 []");
    fs::remove(report / "check.html");
}

}  // namespace
