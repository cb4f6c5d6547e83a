// The window's keys, used as a person uses them: typed into the real window
// under a virtual X server, their effect read from the console and from
// screenshots.

#include <sys/resource.h>
#include <unistd.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>

#include "scenes/fenceScene.h"
#include "output/pngWriter.h"
#include "app/windowKeys.h"
#include "desktopTest.h"
#include "display/camera.h"
#include "display/costMap.h"
#include "display/offscreenRenderer.h"
#include "imageDifference.h"
#include "pngFile.h"
#include "support/pngRead.h"
#include "support/regexMatch.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned long escapeKey = XK_Escape;

// What the window must show and print for a setting at the default size: the
// tree lines of a fresh build and the frame of the window's pixel loop.
struct CExpectedFrame {
    std::string treeLines;
    CRendering rendering;
};

CExpectedFrame expectedFrame(const CWindowSetting& setting, CPixelCounting counting = CPixelCounting::off)
{
    std::ostringstream lines;
    std::streambuf* saved = std::cout.rdbuf(lines.rdbuf());
    const CFenceScene scene(setting.numFenceElements, setting.maxNumObjInLeaf, setting.maxTreeDepth);
    std::cout.rdbuf(saved);
    return {lines.str(), renderOffscreen(camera, scene.tracer, 300, 200, 1, counting)};
}

std::string fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The top-left width x height pixels of an image.
// The map of a cost picture of a width x height image, at the picture's top
// left: each pixel a square as wide as the map is zoomed, the map as wide as
// the picture (or the picture's 620 pixels when the map is narrower).
CImage costMapOf(const CImage& picture, int width, int height)
{
    const int zoom = std::max(1, picture.width / width);
    CImage part(width, height);
    for (int y = 0; y < height && y * zoom < picture.height; ++y)
        for (int x = 0; x < width && x * zoom < picture.width; ++x)
            std::copy(picture.pixel(x * zoom, y * zoom), picture.pixel(x * zoom, y * zoom) + 3,
                      &part.rgb[(std::size_t(y) * width + x) * 3]);
    return part;
}

class CExplorerTest : public CDesktopTest {
protected:
    void SetUp() override
    {
        CDesktopTest::SetUp();
        std::string pattern = (fs::temp_directory_path() / "corvelExplorer.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override
    {
        program.reset();
        fs::remove_all(folder);
        CDesktopTest::TearDown();
    }

    // Starts the program in the test's folder and waits for its window and first image.
    void start(const std::vector<std::string>& arguments = {}, CChildOptions options = {})
    {
        options.workingDirectory = folder.string();
        program = startRayTracer(arguments, options);
        ASSERT_TRUE(waitForReports(1)) << program->status() << "; errors: " << program->errors();
        window = x->waitForWindow(windowTitle, longWait);
        ASSERT_NE(window, 0u);
        settle();
    }

    // Runs the batch tool with its defaults and these arguments, off the display.
    void runBatchTool(const std::vector<std::string>& arguments)
    {
        CChildOptions batchOptions;
        batchOptions.unset = {"DISPLAY"};
        CChildProcess batch(RAYTRACERBATCH_PATH, arguments, batchOptions);
        ASSERT_TRUE(batch.waitForExit(longWait));
        ASSERT_EQ(batch.status().code, 0) << batch.errors();
    }

    // The server may send the new window a second Expose or ConfigureNotify
    // after its first image (under load it often does), and each one traces
    // a frame (under the sanitizers, one may take over half a second): the
    // counts of a test start once the frames have stopped.
    void settle()
    {
        std::size_t seen = reports();
        while (program->waitForOutput([&](const std::string& out) { return frameReports(out).size() > seen; },
                                      CTimeout(1500)))
            seen = reports();
        startReports = seen;
    }

    bool waitForReports(std::size_t count)
    {
        return program->waitForOutput([&](const std::string& out) { return frameReports(out).size() >= count; },
                                      longWait);
    }

    bool waitForErrors(const std::string& text)
    {
        return program->waitForOutput([&](const std::string&) { return program->errors().find(text) != std::string::npos; },
                                      longWait);
    }

    std::size_t reports() const { return frameReports(program->output()).size(); }

    // Frame reports since the window had settled after its start.
    std::size_t newReports() const { return reports() - startReports; }

    // Types the key and waits for the image it makes.
    void typeForImage(unsigned long keysym)
    {
        const std::size_t before = reports();
        x->typeKey(window, keysym);
        ASSERT_TRUE(waitForReports(before + 1)) << "after key " << keysym << ": " << program->errors();
    }

    CImage screenshot(const std::string& name)
    {
        const CImage image = x->captureSettled(window, longWait);
        EXPECT_EQ(writePng(artefactPath("explorer-" + name + ".png"), image), "");
        return image;
    }

    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    std::unique_ptr<CChildProcess> program;
    CXWindow window = 0;
    std::size_t startReports = 0;
};

// Each tree key builds its setting, prints the tree lines a start-up with it
// prints, and draws that setting's image with its statistics line.
TEST_F(CExplorerTest, TreeKeysRebuildAndDrawTheNewSetting)
{
    start();
    const struct {
        unsigned long keysym;
        CWindowSetting setting;
    } steps[] = {
        {'+', {500, 6, 20}}, {']', {500, 6, 21}}, {'>', {1000, 6, 21}},
        {'-', {1000, 5, 21}}, {'[', {1000, 5, 20}}, {'<', {500, 5, 20}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(settingText(step.setting));
        const std::string before = program->output();
        ASSERT_NO_FATAL_FAILURE(typeForImage(step.keysym));
        const CExpectedFrame expected = expectedFrame(step.setting);
        const std::string printed = program->output().substr(before.size());
        EXPECT_EQ(printed.substr(0, expected.treeLines.size()), expected.treeLines);
        EXPECT_EQ(describe(frameReports(program->output()).back()), describe(expected.rendering.statistics));
        EXPECT_EQ(imageDifference(expected.rendering.image, screenshot("setting")), "");
    }
    EXPECT_EQ(program->errors(), "");
}

// v shows leaf visits, then tests, per pixel, each the batch tool's map of
// the same setting and size, then the shaded image again; every view traces
// the frame and prints its statistics line.
TEST_F(CExplorerTest, ViewsCycleThroughTheBatchToolsCostMaps)
{
    start();
    const CImage shaded = screenshot("view-shaded");
    const std::string report = describe(frameReports(program->output()).back());

    const std::string prefix = (folder / "batch").string();
    ASSERT_NO_FATAL_FAILURE(runBatchTool({"--cost-image", prefix}));

    for (const char* word : {"leafs", "tests"}) {
        SCOPED_TRACE(word);
        ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
        CImage picture;
        ASSERT_TRUE(readPng(prefix + "-" + word + ".png", picture));
        EXPECT_EQ(imageDifference(costMapOf(picture, 300, 200), screenshot(std::string("view-") + word)), "");
        EXPECT_EQ(describe(frameReports(program->output()).back()), report);
    }
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    EXPECT_EQ(imageDifference(shaded, screenshot("view-shaded-again")), "");
}

// Every frame, not only the first, shows the batch tool's -o image to the
// last bit under the GL driver a user gets: after a redraw, the overlay shown
// and hidden, a rebuild there and back, a resize there and back and a round
// of the views. (llvmpipe used to draw every frame after its first through
// its linear rasteriser, one level lower in blue wherever an object shows.)
TEST_F(CExplorerTest, EveryLaterFrameShowsTheBatchToolsImage)
{
    start();
    const fs::path batchImage = folder / "batch.png";
    ASSERT_NO_FATAL_FAILURE(runBatchTool({"-o", batchImage.string()}));
    CImage expected;
    ASSERT_TRUE(readPng(batchImage.string(), expected));
    EXPECT_EQ(imageDifference(expected, screenshot("later-first")), "");

    // Resizes until the window's next frame has width x height pixels.
    const auto resizeTo = [&](int width, int height) {
        const std::size_t before = reports();
        x->resize(window, width, height);
        ASSERT_TRUE(program->waitForOutput(
            [&](const std::string& out) {
                const std::vector<CFrameStatistics> frames = frameReports(out);
                return frames.size() > before && frames.back().shadeRays == (long long)width * height;
            },
            longWait))
            << program->output();
    };
    const struct {
        const char* name;
        std::function<void()> act;
    } steps[] = {
        {"redraw", [&] {
             const std::size_t before = reports();
             x->requestRedraw(window);
             ASSERT_TRUE(waitForReports(before + 1));
         }},
        {"overlay-on-off", [&] { typeForImage('i'), typeForImage('i'); }},
        {"leaf-up-down", [&] { typeForImage('+'), typeForImage('-'); }},
        {"resize-and-back", [&] { resizeTo(450, 250), resizeTo(300, 200); }},
        {"views-round", [&] { typeForImage('v'), typeForImage('v'), typeForImage('v'); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = reports();
        ASSERT_NO_FATAL_FAILURE(step.act());
        settle();
        ASSERT_GT(reports(), before);
        EXPECT_EQ(imageDifference(expected, screenshot(std::string("later-") + step.name)), "");
    }
    EXPECT_EQ(program->errors(), "");
}

// s saves what the window shows in the current folder, named after the
// setting and the view: the shaded view byte for byte the batch tool's -o
// file, the cost views its maps; one line says where, and nothing else is left.
TEST_F(CExplorerTest, SaveWritesWhatEachViewShows)
{
    start();
    const fs::path batchImage = folder / "batch.png";
    ASSERT_NO_FATAL_FAILURE(runBatchTool({"-o", batchImage.string()}));

    const CExpectedFrame expected = expectedFrame({500, 5, 20}, CPixelCounting::on);
    const struct {
        const char* name;
        CImage image;
    } views[] = {
        {"corvel-500-5-20-image.png", expected.rendering.image},
        {"corvel-500-5-20-leafs.png", costMap(expected.rendering.counts, CCostCounter::leafsVisited, CCountScale::logarithmic)},
        {"corvel-500-5-20-tests.png", costMap(expected.rendering.counts, CCostCounter::intersectionTests, CCountScale::logarithmic)},
    };
    std::vector<std::string> saved{"batch.png"};
    for (const auto& view : views) {
        SCOPED_TRACE(view.name);
        const std::string line = "RayTracer: wrote " + (folder / view.name).string() + " (300x200)\n";
        x->typeKey(window, 's');
        ASSERT_TRUE(waitForErrors(line)) << program->errors();
        CImage file;
        ASSERT_TRUE(readPng((folder / view.name).string(), file));
        EXPECT_EQ(imageDifference(view.image, file), "");
        EXPECT_EQ(imageDifference(view.image, x->captureSettled(window, longWait)), "");
        saved.push_back(view.name);
        std::sort(saved.begin(), saved.end());
        EXPECT_EQ(folderEntries(), saved);
        if (&view == &views[0]) {
            EXPECT_EQ(fileBytes(folder / view.name), fileBytes(batchImage));
        }
        ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    }
    EXPECT_EQ(countOccurrences(program->errors(), "\n"), 3) << program->errors();
}

// A save that cannot be written says why, leaves the folder as it was and
// the window as it is, and the program goes on.
TEST_F(CExplorerTest, AFailedSaveSaysWhyAndChangesNothing)
{
    // A folder where the file would go: not even root can replace it with a file.
    fs::create_directory(folder / "corvel-500-5-20-image.png");
    std::ofstream(folder / "corvel-500-5-20-image.png" / "kept") << "kept";
    start();
    const CImage before = screenshot("failed-save");
    x->typeKey(window, 's');
    ASSERT_TRUE(waitForErrors("\n")) << program->errors();
    EXPECT_EQ(program->errors(), "RayTracer: cannot write 'corvel-500-5-20-image.png': it is a directory\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"corvel-500-5-20-image.png"});
    EXPECT_EQ(fileBytes(folder / "corvel-500-5-20-image.png" / "kept"), "kept");
    EXPECT_TRUE(program->running());
    EXPECT_EQ(imageDifference(before, x->captureSettled(window, longWait)), "");
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
}

// Under a file size limit (ulimit -f 1) a save past it fails with its reason,
// as the batch tool's writes do, rather than ending the program by SIGXFSZ
// with its temporary left behind.
TEST_F(CExplorerTest, ASaveBeyondTheFileSizeLimitSaysSoAndLeavesNothing)
{
    CChildOptions options;
    options.limits.push_back({RLIMIT_FSIZE, 1024});
    options.limits.push_back({RLIMIT_CORE, 0});
    start({}, options);
    x->typeKey(window, 's');
    ASSERT_TRUE(waitForErrors("\n")) << program->status() << "; errors: " << program->errors();
    EXPECT_EQ(program->errors(), "RayTracer: cannot write 'corvel-500-5-20-image.png': File too large\n");
    EXPECT_EQ(folderEntries(), std::vector<std::string>{});
    EXPECT_TRUE(program->running()) << program->status();
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    x->typeKey(window, 'q');
    ASSERT_TRUE(program->waitForExit(longWait));
    EXPECT_TRUE(program->status().exited && program->status().code == 0) << program->status();
}

TEST_F(CExplorerTest, QuitKeysEndTheProgramWithStatusZero)
{
    for (const unsigned long keysym : {static_cast<unsigned long>('q'), escapeKey}) {
        SCOPED_TRACE(keysym);
        ASSERT_NO_FATAL_FAILURE(start());
        x->typeKey(window, keysym);
        ASSERT_TRUE(program->waitForExit(longWait));
        EXPECT_TRUE(program->status().exited && program->status().code == 0) << program->status();
        EXPECT_EQ(program->errors(), "");
        EXPECT_EQ(newReports(), 0u);
        program.reset();
    }
}

// h prints the key table on the console and draws nothing; keys it does not
// know change nothing either.
TEST_F(CExplorerTest, HelpPrintsTheKeysAndDrawsNothing)
{
    start();
    const CImage before = screenshot("help");
    x->typeKey(window, 'h');
    x->typeKey(window, 'x');
    ASSERT_TRUE(program->waitForText("  q Esc   quit\n", longWait)) << program->output();
    EXPECT_NE(program->output().find(keyHelp()), std::string::npos);
    // Keys are handled in order: one image for v, none for h and x.
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    EXPECT_EQ(newReports(), 1u);
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    EXPECT_EQ(imageDifference(before, screenshot("help-after")), "");
    EXPECT_EQ(program->errors(), "");
}

// i lays the setting, the view and the last frame's time over the top-left
// corner and leaves every other pixel as it was; i again takes it away.
TEST_F(CExplorerTest, OverlayCoversOnlyTheTopLeftCornerUntilItIsHidden)
{
    start();
    const CImage plain = screenshot("overlay-off");
    ASSERT_NO_FATAL_FAILURE(typeForImage('i'));
    const CImage shown = screenshot("overlay-on");
    ASSERT_EQ(shown.width, plain.width);
    ASSERT_EQ(shown.height, plain.height);
    int changedOutside = 0, white = 0, dark = 0, right = 0, bottom = 0;
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            const std::uint8_t* p = shown.pixel(x, y);
            const bool changed = !std::equal(p, p + 3, plain.pixel(x, y));
            if (!changed)
                continue;
            right = std::max(right, x);
            bottom = std::max(bottom, y);
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
            dark += p[0] == 20 && p[1] == 20 && p[2] == 20;
            changedOutside += x >= 220 || y >= 60;
        }
    }
    EXPECT_EQ(changedOutside, 0) << "changed up to column " << right << " and row " << bottom;
    EXPECT_GT(white, 200);
    EXPECT_GT(dark, 4000);
    ASSERT_NO_FATAL_FAILURE(typeForImage('i'));
    EXPECT_EQ(imageDifference(plain, screenshot("overlay-off-again")), "");
}

// A tree key at the end of its range says so, and nothing is built or drawn.
TEST_F(CExplorerTest, AKeyPastTheRangeIsRefused)
{
    start({"1", "5", "0"});
    const std::string output = program->output();
    x->typeKey(window, '<');
    x->typeKey(window, '[');
    ASSERT_TRUE(waitForErrors("maxTreeDepth stays")) << program->errors();
    EXPECT_EQ(program->errors(), "RayTracer: numFenceElements stays 1: a fence has at least one panel\n"
                                 "RayTracer: maxTreeDepth stays 0: a depth of 0 already gives one leaf\n");
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    EXPECT_EQ(program->output().find("Building", output.size()), std::string::npos);
}

// A setting whose tree cannot be built (memory runs out) prints why, keeps
// the last good tree and window, and the program goes on.
TEST_F(CExplorerTest, AFailedRebuildKeepsTheLastGoodTreeAndWindow)
{
#ifdef CORVEL_SANITIZE
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#endif
    start({"524288", "5", "20"});
    // From now on the process may take 200 MB more than it has: less than the
    // doubled fence alone needs (some 300 bytes a panel), more than anything
    // else a key press asks for.
    long long size = 0;
    {
        std::ifstream status("/proc/" + std::to_string(program->pid()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("VmSize:", 0) == 0)
                size = std::stoll(line.substr(7)) * 1024;
    }
    ASSERT_GT(size, 0);
    const rlimit tight{rlim_t(size + (200 << 20)), RLIM_INFINITY};
    ASSERT_EQ(prlimit(program->pid(), RLIMIT_AS, &tight, nullptr), 0);
    const std::string output = program->output();
    x->typeKey(window, '>');
    ASSERT_TRUE(waitForErrors("\n")) << program->errors();
    const rlimit loose{RLIM_INFINITY, RLIM_INFINITY};
    ASSERT_EQ(prlimit(program->pid(), RLIMIT_AS, &loose, nullptr), 0) << program->status() << program->errors();
    EXPECT_EQ(program->errors(), "RayTracer: out of memory while building the BSP tree; the window keeps "
                                 "numFenceElements 524288, maxNumObjInLeaf 5, maxTreeDepth 20\n");
    // The fence itself found no room: nothing of the new tree was printed.
    EXPECT_EQ(program->output().substr(output.size()), "");
    EXPECT_TRUE(program->running());

    // The kept tree is drawn in every view as before, and the keys still work.
    const std::string report = describe(frameReports(program->output()).back());
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    ASSERT_NO_FATAL_FAILURE(typeForImage('v'));
    EXPECT_EQ(describe(frameReports(program->output()).back()), report);
    x->typeKey(window, 'q');
    ASSERT_TRUE(program->waitForExit(longWait));
    EXPECT_TRUE(program->status().exited && program->status().code == 0) << program->status();
}

// A frame that takes a while shows the batch tool's progress line on a
// terminal's error stream; a key pressed meanwhile is handled when it is done.
TEST_F(CExplorerTest, ALongFrameShowsTheProgressLineAndKeysWaitForIt)
{
    CChildOptions options;
    options.stderrIsTerminal = true;
    options.workingDirectory = folder.string();
    // One leaf: every ray tests every panel.
    program = startRayTracer({"3000", "5", "0"}, options);
    ASSERT_TRUE(program->waitForOutput([&](const std::string&) { return program->errors().find("% ") != std::string::npos; },
                                       longWait))
        << program->errors();
    std::vector<std::string> groups;
    EXPECT_TRUE(regexMatch(".*fence 3000 leaf 5 depth 0  row [0-9]+/200  [0-9]+%  elapsed .*", program->errors(), groups))
        << program->errors();
    window = x->waitForWindow(windowTitle, longWait);
    ASSERT_NE(window, 0u);
    x->typeKey(window, 'q');
    ASSERT_TRUE(program->waitForExit(longWait));
    EXPECT_TRUE(program->status().exited && program->status().code == 0) << program->status();
    EXPECT_EQ(reports(), 1u);
    EXPECT_EQ(describe(frameReports(program->output()).back()), describe(expectedFrame({3000, 5, 0}).rendering.statistics));
}

// With the X server gone in the middle of a long frame the program notices
// between rows and ends with a message, long before the frame would end.
TEST_F(CExplorerTest, ALostDisplayEndsALongFrameWithAMessage)
{
    CChildOptions options;
    options.stderrIsTerminal = true;
    program = startRayTracer({"50000", "5", "0"}, options);
    ASSERT_TRUE(program->waitForOutput([&](const std::string&) { return program->errors().find("% ") != std::string::npos; },
                                       longWait))
        << program->errors();
    x.reset();
    server.reset();
    ASSERT_TRUE(program->waitForExit(CTimeout(10000))) << program->errors();
    EXPECT_TRUE(program->status().exited && program->status().code == 1) << program->status();
    EXPECT_NE(program->errors().find("RayTracer: the X display went away while the image was traced\n"),
              std::string::npos)
        << program->errors();
    EXPECT_EQ(reports(), 0u);
}

// A window larger than GL can draw is made as large as it can be, and traced
// at that size, instead of failing inside the driver.
TEST_F(CExplorerTest, AWindowTooLargeForGLIsMadeSmallerAndSaysSo)
{
    start();
    x->resize(window, 16400, 60);
    ASSERT_TRUE(waitForErrors("\n")) << program->errors();
    std::vector<std::string> made;
    const std::string errors = program->errors();
    ASSERT_TRUE(regexMatch("RayTracer: a 16400x60 window is more than can be traced \\(GL draws at most ([0-9]+)x[0-9]+\\); "
                           "it is made ([0-9]+)x60\n",
                           errors, made))
        << errors;
    const int width = std::stoi(made[2]);
    EXPECT_EQ(width, std::stoi(made[1]));
    EXPECT_LT(width, 16400);
    ASSERT_TRUE(program->waitForOutput(
        [&](const std::string& out) { return frameReports(out).size() >= 2 && frameReports(out).back().shadeRays == width * 60LL; },
        longWait))
        << program->output();
    const CWindowGeometry geometry = x->geometry(window);
    EXPECT_EQ(geometry.width, width);
    EXPECT_EQ(geometry.height, 60);
    EXPECT_TRUE(program->running());
}

}  // namespace
