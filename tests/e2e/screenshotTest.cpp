// What a person sees in the program's window, under each software GL driver.

#include <algorithm>
#include <filesystem>

#include "output/pngWriter.h"
#include "scenes/fenceScene.h"
#include "desktopTest.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "imageDifference.h"
#include "pngFile.h"
#include "support/pngRead.h"
#include "support/ppmRead.h"

namespace {

// What the eye tells apart in the scene. The GL clear colour, white, is what
// shows where no pixel was drawn; nothing in the scene is that bright.
bool isUndrawn(const std::uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }
bool isSky(const std::uint8_t* p) { return p[0] == 230 && p[1] == 230 && p[2] == 230; }
bool isPanel(const std::uint8_t* p) { return p[0] > p[1] && p[1] > p[2]; }
bool isFloor(const std::uint8_t* p) { return p[1] > p[0] && p[1] > p[2]; }
// Floor in shadow gets ambient light only, well under a third of the lit floor.
bool isLitFloor(const std::uint8_t* p) { return isFloor(p) && p[1] >= 64; }
bool isShadowedFloor(const std::uint8_t* p) { return isFloor(p) && p[1] < 64; }

// How many pixels of row y from x0 on fail `expected`; `first` gets the first of them.
template <class TPredicate>
int misses(const CImage& image, int y, int x0, TPredicate expected, int& first)
{
    int count = 0;
    for (int x = image.width - 1; x >= x0; --x) {
        if (!expected(image.pixel(x, y))) {
            ++count;
            first = x;
        }
    }
    return count;
}

int panelPixelsInColumn(const CImage& image, int x)
{
    int count = 0;
    for (int y = 0; y < image.height; ++y)
        count += isPanel(image.pixel(x, y));
    return count;
}

bool hasLlvmpipeWorkers(const CChildProcess& program)
{
    const std::vector<std::string> names = program.threadNames();
    return std::any_of(names.begin(), names.end(),
                       [](const std::string& name) { return name.rfind("llvmpipe", 0) == 0; });
}

class CScreenshot : public CDesktopTest, public ::testing::WithParamInterface<std::string> {
protected:
    // The window's pixels once the program has drawn its first image with its
    // defaults; `report` gets the statistics line of that image.
    CImage firstImage(std::string& report)
    {
        program = startRayTracer({}, GetParam());
        const bool reported = program->waitForOutput(
            [](const std::string& out) { return !frameReports(out).empty(); }, longWait);
        EXPECT_TRUE(reported) << program->status() << "; output: \"" << program->output() << "\"";
        if (!reported)
            return CImage();
        report = describe(frameReports(program->output())[0]);
        // The variable must have chosen the driver, or the two cases are one.
        EXPECT_EQ(hasLlvmpipeWorkers(*program), GetParam() == "llvmpipe");
        const CXWindow window = x->waitForWindow(windowTitle, longWait);
        EXPECT_NE(window, 0u);
        return window != 0 ? x->captureSettled(window, longWait) : CImage();
    }

    void TearDown() override
    {
        program.reset();
        CDesktopTest::TearDown();
    }

    std::unique_ptr<CChildProcess> program;
};

TEST_P(CScreenshot, ShowsTheFenceScene)
{
    std::string report;
    const CImage image = firstImage(report);
    ASSERT_EQ(image.width, 300);
    ASSERT_EQ(image.height, 200);
    EXPECT_EQ(writePng(artefactPath("window-" + GetParam() + ".png"), image), "");
    const int w = image.width, h = image.height;

    // Every pixel is drawn, up to each edge.
    int undrawnTop = 0, undrawnBottom = 0, undrawnLeft = 0, undrawnRight = 0, undrawn = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool blank = isUndrawn(image.pixel(x, y));
            undrawn += blank;
            undrawnTop += blank && y == 0;
            undrawnBottom += blank && y == h - 1;
            undrawnLeft += blank && x == 0;
            undrawnRight += blank && x == w - 1;
        }
    }
    EXPECT_EQ(undrawn, 0) << "top " << undrawnTop << ", bottom " << undrawnBottom << ", left " << undrawnLeft
                          << ", right " << undrawnRight;
    EXPECT_TRUE(isFloor(image.pixel(0, h - 1)));

    // Light grey sky above, floor and panel feet below.
    int first = -1;
    EXPECT_EQ(misses(image, 0, 0, isSky, first), 0) << "the top row from column " << first;
    const auto isFloorOrPanel = [](const std::uint8_t* p) { return isFloor(p) || isPanel(p); };
    EXPECT_EQ(misses(image, h - 1, 0, isFloorOrPanel, first), 0) << "the bottom row from column " << first;

    // Golden panels, tall near the camera and shrinking towards the horizon.
    std::vector<int> panelColumns;
    int panelPixels = 0;
    for (int x = 0; x < w; ++x) {
        const int count = panelPixelsInColumn(image, x);
        panelPixels += count;
        if (count > 0)
            panelColumns.push_back(x);
    }
    EXPECT_GE(panelPixels, w * h / 20);
    ASSERT_GE(panelColumns.size(), 8u);
    const std::size_t half = panelColumns.size() / 2, lastQuarter = panelColumns.size() * 3 / 4;
    int nearest = 0, farthest = 0;
    for (std::size_t i = 0; i < panelColumns.size(); ++i) {
        const int count = panelPixelsInColumn(image, panelColumns[i]);
        if (i < half)
            nearest = std::max(nearest, count);
        if (i >= lastQuarter)
            farthest = std::max(farthest, count);
    }
    EXPECT_GE(nearest, 3 * farthest) << "the far panels are not smaller";

    // The light stands on the camera's side: the panels' shadows fall on the
    // floor beyond the fence as dark stripes between lit ones, while the floor
    // on the near side lies in full light.
    int stripes = 0;
    const int column = w / 5;
    for (int y = 1; y < h; ++y) {
        if (!isShadowedFloor(image.pixel(column, y)) || !isLitFloor(image.pixel(column, y - 1)))
            continue;
        int end = y;
        while (end < h && isShadowedFloor(image.pixel(column, end)))
            ++end;
        stripes += end < h && isLitFloor(image.pixel(column, end));
    }
    EXPECT_GE(stripes, 2) << "shadow stripes in column " << column;
    EXPECT_EQ(misses(image, h - 1, w * 3 / 4, isLitFloor, first), 0) << "the bottom row from column " << first;
}

// The offscreen renderer runs the window's pixel loop into an image; the two
// sinks must agree to the last bit, as must the counts of the work done. The
// offscreen image goes through a PNG file, the way images of a batch run do.
TEST_P(CScreenshot, EqualsTheOffscreenRenderingOfTheSameScene)
{
    std::string report;
    const CImage window = firstImage(report);

    const CFenceScene scene(500, 5, 20);
    const CRendering rendering = renderOffscreen(camera, scene.tracer, 300, 200, 1);

    const std::string path = artefactPath("offscreen-" + GetParam() + ".png");
    ASSERT_EQ(writePng(path, rendering.image), "");
    CImage fromFile;
    ASSERT_TRUE(readPng(path, fromFile));
    EXPECT_EQ(imageDifference(fromFile, window), "");
    EXPECT_EQ(report, describe(rendering.statistics));
}

// The frames after the first store the same colours as the first: a driver's
// faster path for later frames must not be taken at their cost.
TEST_P(CScreenshot, LaterFramesEqualTheOffscreenRendering)
{
    std::string report;
    ASSERT_EQ(firstImage(report).width, 300);
    const CFenceScene scene(500, 5, 20);
    const CRendering rendering = renderOffscreen(camera, scene.tracer, 300, 200, 1);
    const CXWindow window = x->findWindow(windowTitle);
    for (std::size_t frame = 2; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        x->requestRedraw(window);
        ASSERT_TRUE(program->waitForOutput([&](const std::string& out) { return frameReports(out).size() >= frame; },
                                           longWait));
        const CImage shown = x->captureSettled(window, longWait);
        EXPECT_EQ(writePng(artefactPath("window-" + GetParam() + "-frame" + std::to_string(frame) + ".png"), shown),
                  "");
        EXPECT_EQ(imageDifference(rendering.image, shown), "");
    }
}

// What RayTracerBatch writes with -o, in either format, is what the window shows.
TEST_P(CScreenshot, EqualsTheBatchToolsImageFilesInBothFormats)
{
    std::string report;
    const CImage window = firstImage(report);
    ASSERT_EQ(window.width, 300);

    const struct {
        const char* extension;
        bool (*read)(const std::string&, CImage&);
    } formats[] = {{".png", readPng}, {".ppm", readPpm}};
    for (const auto& format : formats) {
        SCOPED_TRACE(format.extension);
        const std::string path = artefactPath("batch-" + GetParam() + format.extension);
        std::filesystem::remove(path);
        CChildOptions options;
        options.unset = {"DISPLAY"};
        CChildProcess batch(RAYTRACERBATCH_PATH, {"-o", path}, options);
        ASSERT_TRUE(batch.waitForExit(longWait));
        ASSERT_TRUE(batch.status().exited && batch.status().code == 0) << batch.status() << batch.errors();
        EXPECT_EQ(batch.errors(), "RayTracerBatch: wrote " + path + " (300x200)\n");
        CImage fromFile;
        ASSERT_TRUE(format.read(path, fromFile));
        EXPECT_EQ(imageDifference(fromFile, window), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, CScreenshot, ::testing::Values("llvmpipe", "softpipe"),
                         [](const ::testing::TestParamInfo<std::string>& info) { return info.param; });

}  // namespace
