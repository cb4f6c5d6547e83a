// The sweep report as a browser shows it: headless Chromium opens the page
// from the file system and the page itself says whether every image loaded.

#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "support/childProcess.h"
#include "support/scratchDirectoryTest.h"

namespace fs = std::filesystem;

namespace {

const char* const chromium = "/usr/bin/chromium";

// Appended to a copy of the page: once everything has loaded, it writes into
// the page how many images it has and which of them did not load.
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
});
</script>
)";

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

    // What the check script wrote into the page, or "" when it wrote nothing.
    std::string checkPage(const fs::path& page)
    {
        CChildProcess* run = startChromium({"--virtual-time-budget=10000", "--dump-dom", "file://" + page.string()});
        EXPECT_TRUE(run->waitForExit(CTimeout(120000))) << "chromium is still running";
        std::smatch match;
        const std::string& dom = run->output();
        if (!std::regex_search(dom, match, std::regex("<pre id=\"imageCheck\">([^<]*)</pre>")))
            return "";
        return match[1];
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
    const std::regex source("src=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it)
        sources.push_back((*it)[1]);
    // The plot, and for each of the two settings its image, two cost pictures and tree picture.
    ASSERT_EQ(sources.size(), 9u);
    for (const std::string& name : sources)
        EXPECT_TRUE(fs::is_regular_file(report / name)) << name;

    std::ofstream(report / "check.html") << page.substr(0, page.rfind("</body>")) << imageCheck << "</body></html>\n";
    EXPECT_EQ(checkPage(report / "check.html"), "images 9 broken 0 []");

    // The check sees a picture that is not there.
    fs::remove(report / sources.back());
    EXPECT_EQ(checkPage(report / "check.html"), "images 9 broken 1 [" + sources.back() + "]");
    fs::remove(report / "check.html");
}

// A screenshot of the page as it opens, kept beside the other test artifacts.
TEST_F(ReportBrowserTest, ScreenshotOfTheReport)
{
    if (!fs::exists(chromium))
        GTEST_SKIP() << chromium << " is not installed";
    const fs::path report = directory / "report";
    {
        CChildProcess tool(RAYTRACERBATCH_PATH, {"--fence", "500", "--leaf", "1,2,5,10,20", "--report", report.string()});
        ASSERT_TRUE(tool.waitForExit(CTimeout(120000)));
        ASSERT_TRUE(tool.status().exited && tool.status().code == 0) << tool.errors();
    }
    fs::create_directories(CORVEL_ARTIFACTS_DIR);
    const fs::path screenshot = fs::path(CORVEL_ARTIFACTS_DIR) / "report.png";
    fs::remove(screenshot);
    CChildProcess* run = startChromium({"--window-size=1600,2400", "--screenshot=" + screenshot.string(),
                                        "file://" + (report / "index.html").string()});
    ASSERT_TRUE(run->waitForExit(CTimeout(120000)));
    ASSERT_TRUE(fs::exists(screenshot)) << run->errors();
    EXPECT_EQ(contents(screenshot).compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
}

}  // namespace
