// The batch tool's picture files, made by the built RayTracerBatch as a process.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "batch/run/pictureOutputs.h"
#include "batch/pictures/costPicture.h"
#include "batch/run/fenceCache.h"
#include "batch/run/settingRenderer.h"
#include "scenes/fenceScene.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "support/childProcess.h"
#include "support/pngRead.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;

namespace {

using CRun = CToolRun;

// A grid of comma-separated integers, one vector per line.
std::vector<std::vector<long long>> readGrid(const std::string& text)
{
    std::vector<std::vector<long long>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<long long> row;
        std::istringstream cells(line);
        for (std::string cell; std::getline(cells, cell, ',');)
            row.push_back(std::stoll(cell));
        rows.push_back(row);
    }
    return rows;
}

// A CSV line's fields (none of them quoted).
std::vector<std::string> fields(const std::string& line, char separator)
{
    std::vector<std::string> parts;
    std::istringstream text(line);
    for (std::string part; std::getline(text, part, separator);)
        parts.push_back(part);
    return parts;
}

std::vector<long long> flatten(const std::vector<std::vector<long long>>& grid)
{
    std::vector<long long> values;
    for (const auto& row : grid)
        values.insert(values.end(), row.begin(), row.end());
    return values;
}

// A number the tool printed after `name = ` or before ` name`.
long long printed(const std::string& out, const std::string& pattern)
{
    std::smatch match;
    if (!std::regex_search(out, match, std::regex(pattern)))
        return -1;
    return std::stoll(match[1]);
}

CRgb pixelOf(const CImage& image, int x, int y)
{
    const std::uint8_t* p = image.pixel(x, y);
    return {p[0], p[1], p[2]};
}

// The colour of the image's pixel (x, y) in a cost picture of a width x
// height image, whose map zooms each pixel to a square: the square's last
// canvas pixel, so that every one of them is where it should be.
CRgb mapPixelOf(const CImage& picture, int width, int height, int x, int y)
{
    const int zoom = costPictureZoom(width, height);
    return pixelOf(picture, x * zoom + zoom - 1, y * zoom + zoom - 1);
}

class BatchPicturesTest : public CScratchDirectoryTest {
protected:
    CRun run(const std::vector<std::string>& arguments) const
    {
        CChildOptions options;
        options.unset = {"DISPLAY"};
        return runToEnd(RAYTRACERBATCH_PATH, arguments, options, CTimeout(300000));
    }

    // The files the test made, without the directories in the way.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const std::string& name : entries())
            if (!fs::is_directory(directory / name))
                names.push_back(name);
        return names;
    }
};

// The counts files hold what the pixel loop counts for each pixel, they add up
// to the statistics line, and the pictures' maps show them.
TEST_F(BatchPicturesTest, CostFilesHoldThePixelLoopsCounts)
{
    const int width = 40, height = 30;
    const CRun made = run({"--size", "40x30", "--fence", "20", "--leaf", "3", "--depth", "8", "--threads", "3",
                           "--cost-image", file("c")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"c-leafs.csv", "c-leafs.png", "c-tests.csv", "c-tests.png",
                                                 "c-time.csv", "c-time.png"}));

    const CFenceScene scene(20, 3, 8);
    const CRendering reference = renderOffscreen(camera, scene.tracer, width, height, 1, CPixelCounting::on);
    const struct {
        CCostCounter counter;
        const char* statistic;
    } counters[] = {{CCostCounter::leafsVisited, "numLeafsVisited = ([0-9]+)"},
                    {CCostCounter::intersectionTests, "numIntersectionTests = ([0-9]+)"}};
    for (const auto& c : counters) {
        const std::string word = counterFileWord(c.counter);
        SCOPED_TRACE(word);
        const std::vector<std::vector<long long>> grid = readGrid(contents(file("c-" + word + ".csv")));
        ASSERT_EQ(grid.size(), std::size_t(height));
        for (const auto& row : grid)
            ASSERT_EQ(row.size(), std::size_t(width));
        const std::vector<long long> values = flatten(grid);
        EXPECT_THAT(values, ::testing::ElementsAreArray(counterValues(reference.counts, c.counter)));
        EXPECT_EQ(std::accumulate(values.begin(), values.end(), 0LL), printed(made.out, c.statistic));

        CImage picture;
        ASSERT_TRUE(readPng(file("c-" + word + ".png"), picture));
        const long long maximum = *std::max_element(values.begin(), values.end());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                ASSERT_EQ(mapPixelOf(picture, width, height, x, y),
                          costColour(CCountScale::logarithmic, grid[std::size_t(y)][std::size_t(x)], maximum))
                    << "(" << x << ", " << y << ")";
    }
}

// The time per pixel: a whole number of nanoseconds a pixel, each pixel's
// picture colour by the run's range as the counts' are, and all of them
// together within the counted frame's time on all its threads, with either
// tracer.
TEST_F(BatchPicturesTest, TheTimePerPixelIsItsRaysTimeOnTheRunsRange)
{
    for (const bool reference : {false, true}) {
        SCOPED_TRACE(reference ? "reference" : "packets");
        const std::string prefix = file(reference ? "r" : "p");
        std::vector<std::string> arguments{"--size", "32x24", "--fence", "30", "--leaf", "1,30", "--threads", "2",
                                           "--frames", "1", "--cost-image", prefix, "--csv", prefix + ".csv"};
        if (reference)
            arguments.push_back("--reference");
        const CRun made = run(arguments);
        ASSERT_EQ(made.status, 0) << made.err;
        const std::vector<std::string> csv = textLines(contents(prefix + ".csv"));
        const std::vector<std::string> header = fields(csv[0], ',');
        const std::size_t counted =
            std::size_t(std::find(header.begin(), header.end(), "counted_frame_ms") - header.begin());
        ASSERT_LT(counted, header.size());
        std::vector<std::vector<long long>> times;
        long long runMost = 0;
        for (const char* tag : {"-f30-l1-d20", "-f30-l30-d20"}) {
            times.push_back(flatten(readGrid(contents(prefix + tag + "-time.csv"))));
            ASSERT_EQ(times.back().size(), std::size_t(32 * 24)) << tag;
            runMost = std::max(runMost, *std::max_element(times.back().begin(), times.back().end()));
        }
        for (std::size_t t = 0; t < times.size(); ++t) {
            const std::vector<long long>& values = times[t];
            EXPECT_GE(*std::min_element(values.begin(), values.end()), 0);
            const long long total = std::accumulate(values.begin(), values.end(), 0LL);
            EXPECT_GT(total, 0);
            // Each thread's pixels take parts of the frame's time that do not overlap.
            const double frameMs = std::stod(fields(csv[t + 1], ',').at(counted));
            EXPECT_LE(double(total), frameMs * 1e6 * 2.0) << "nanoseconds past the counted frame's time";
            CImage picture;
            ASSERT_TRUE(readPng(prefix + (t == 0 ? "-f30-l1-d20" : "-f30-l30-d20") + "-time.png", picture));
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(mapPixelOf(picture, 32, 24, x, y),
                              costColour(CCountScale::logarithmic, values[std::size_t(y * 32 + x)], runMost))
                        << "(" << x << ", " << y << ")";
        }
    }
}

// In a sweep the cost pictures share the run's largest count by default
// (--cost-range sweep) and each keeps its own with --cost-range own: every
// map pixel is coloured against the range its option says.
TEST_F(BatchPicturesTest, CostRangeIsTheSweepsOrEachPicturesOwn)
{
    for (const char* range : {"sweep", "own"}) {
        SCOPED_TRACE(range);
        const std::string prefix = file(std::string("r-") + range);
        const CRun made = run({"--size", "32x24", "--fence", "30", "--leaf", "1,30", "--depth", "0,12", "--threads",
                               "2", "--cost-range", range, "--cost-image", prefix});
        ASSERT_EQ(made.status, 0) << made.err;
        const char* const tags[] = {"-f30-l1-d0", "-f30-l1-d12", "-f30-l30-d0", "-f30-l30-d12"};
        for (const CCostCounter counter : {CCostCounter::leafsVisited, CCostCounter::intersectionTests}) {
            const std::string word = counterFileWord(counter);
            std::vector<std::vector<long long>> grids;
            long long runMost = 0;
            for (const char* tag : tags) {
                grids.push_back(flatten(readGrid(contents(prefix + tag + "-" + word + ".csv"))));
                runMost = std::max(runMost, *std::max_element(grids.back().begin(), grids.back().end()));
            }
            std::set<long long> mosts;
            for (std::size_t t = 0; t < grids.size(); ++t) {
                SCOPED_TRACE(std::string(tags[t]) + " " + word);
                const std::vector<long long>& values = grids[t];
                const long long own = *std::max_element(values.begin(), values.end());
                mosts.insert(own);
                const long long maximum = std::string(range) == "sweep" ? runMost : own;
                CImage picture;
                ASSERT_TRUE(readPng(prefix + tags[t] + "-" + word + ".png", picture));
                for (int y = 0; y < 24; ++y)
                    for (int x = 0; x < 32; ++x)
                        ASSERT_EQ(mapPixelOf(picture, 32, 24, x, y),
                                  costColour(CCountScale::logarithmic, values[std::size_t(y * 32 + x)], maximum))
                            << "(" << x << ", " << y << ")";
            }
            EXPECT_GT(mosts.size(), 1u) << "the settings should differ in their largest counts";
        }
    }
}

// With one leaf every ray in the scene box tests every object: each pixel
// shows 0, 1 or 2 times the object count, one colour for each, and the sky
// above the box none.
TEST_F(BatchPicturesTest, OneLeafTreeShowsOneTestCountPerRayInTheSceneBox)
{
    const int panels = 30;
    const CRun made = run({"--size", "60x40", "--fence", std::to_string(panels), "--depth", "0", "--cost-scale",
                           "linear", "--cost-image", file("one")});
    ASSERT_EQ(made.status, 0) << made.err;
    const auto tests = readGrid(contents(file("one-tests.csv")));
    const auto leafs = readGrid(contents(file("one-leafs.csv")));
    CImage picture;
    ASSERT_TRUE(readPng(file("one-tests.png"), picture));
    const long long objects = panels + 1;
    std::map<long long, CRgb> colours;
    for (int y = 0; y < 40; ++y) {
        for (int x = 0; x < 60; ++x) {
            const long long count = tests[std::size_t(y)][std::size_t(x)];
            ASSERT_EQ(count, objects * leafs[std::size_t(y)][std::size_t(x)]) << "(" << x << ", " << y << ")";
            ASSERT_TRUE(count == 0 || count == objects || count == 2 * objects) << count;
            const CRgb colour = mapPixelOf(picture, 60, 40, x, y);
            const auto [known, added] = colours.emplace(count, colour);
            ASSERT_EQ(known->second, colour) << "one colour per count, at (" << x << ", " << y << ")";
        }
    }
    EXPECT_EQ(colours.size(), 3u);
    // The top left corner looks over the scene box into the sky.
    EXPECT_EQ(tests[0][0], 0);
    EXPECT_EQ(pixelOf(picture, 0, 0), sequentialColour(0.0));
}

// A cell of the tree picture's whole-scene view, placed as the picture maps the
// world: the scene box and the camera with some room around them; from above,
// z falling to the right across the plot's 1000 pixels from x 70, x growing
// downwards from y 56; from the side, 34 pixels under that on the same
// columns of z, y growing upwards over as many pixels as z's scale gives it,
// within 120 to 360.
struct CTreeCellRow {
    double xmin, xmax, ymin, ymax, zmin, zmax;
    int objects;
};

class CWholeSceneMap {
public:
    CWholeSceneMap(const std::vector<CTreeCellRow>& cells, const CVec3df& eye)
        : zmin(eye[2]), zmax(eye[2]), xmin(eye[0]), xmax(eye[0]), ymin(eye[1]), ymax(eye[1])
    {
        for (const CTreeCellRow& c : cells) {
            zmin = std::min(zmin, c.zmin);
            zmax = std::max(zmax, c.zmax);
            xmin = std::min(xmin, c.xmin);
            xmax = std::max(xmax, c.xmax);
            ymin = std::min(ymin, c.ymin);
            ymax = std::max(ymax, c.ymax);
        }
        const double zPad = std::max(2.0, 0.04 * (zmax - zmin));
        const double xPad = std::max(2.0, 0.08 * (xmax - xmin));
        const double yPad = std::max(2.0, 0.08 * (ymax - ymin));
        zmin -= zPad;
        zmax += zPad;
        xmin -= xPad;
        xmax += xPad;
        ymin -= yPad;
        ymax += yPad;
        zScale = 1000.0 / (zmax - zmin);
        topHeight = std::clamp((xmax - xmin) * zScale, 180.0, 640.0);
        xScale = topHeight / (xmax - xmin);
        sideHeight = std::round(std::clamp((ymax - ymin) * zScale, 120.0, 360.0));
        yScale = sideHeight / (ymax - ymin);
    }
    int px(double z) const { return int(70.0 + (zmax - z) * zScale); }
    int py(double x) const { return int(56.0 + (x - xmin) * xScale); }
    // The same for the row of a picture of several trees: each under a heading of 26 pixels.
    int py(double x, int row) const { return int(rowTop(row) + (x - xmin) * xScale); }
    // Down the side view, under the view from above.
    int sidePy(double y, int row = -1) const
    {
        return int((row < 0 ? 56.0 : rowTop(row)) + std::ceil(topHeight) + 34.0 + (ymax - y) * yScale);
    }
    double xPixels(double length) const { return length * xScale; }
    double yPixels(double length) const { return length * yScale; }
    double zPixels(double length) const { return length * zScale; }

private:
    double zmin, zmax, xmin, xmax, ymin, ymax, zScale = 1.0, xScale = 1.0, yScale = 1.0, topHeight = 0.0,
                                               sideHeight = 0.0;
    double rowTop(int row) const { return 56.0 + 26.0 + row * (26.0 + std::ceil(topHeight) + 34.0 + sideHeight + 50.0); }
};

std::vector<CTreeCellRow> treeCellRows(const std::string& csv)
{
    std::istringstream text(csv);
    std::string line;
    std::getline(text, line);
    std::vector<CTreeCellRow> rows;
    for (; std::getline(text, line);) {
        std::istringstream fields(line);
        double v[6];
        char comma;
        int objects;
        fields >> v[0] >> comma >> v[1] >> comma >> v[2] >> comma >> v[3] >> comma >> v[4] >> comma >> v[5] >> comma >>
            objects;
        rows.push_back({v[0], v[1], v[2], v[3], v[4], v[5], objects});
    }
    return rows;
}

// Of the cells over a point of a view, the nearest to the viewer that lists
// an object (from above the highest, from the side the nearest +x), as the
// tree picture shows it: its object count, or 0 when every cell there is empty.
template <typename Covers, typename Near>
int nearestListing(const std::vector<CTreeCellRow>& cells, Covers covers, Near near)
{
    const CTreeCellRow* nearest = nullptr;
    for (const CTreeCellRow& c : cells)
        if (covers(c) && c.objects > 0 && (nearest == nullptr || near(c) > near(*nearest)))
            nearest = &c;
    return nearest == nullptr ? 0 : nearest->objects;
}

int shownFromAbove(const std::vector<CTreeCellRow>& cells, double z, double x)
{
    return nearestListing(
        cells, [&](const CTreeCellRow& c) { return c.zmin <= z && z <= c.zmax && c.xmin <= x && x <= c.xmax; },
        [](const CTreeCellRow& c) { return c.ymax; });
}

int shownFromTheSide(const std::vector<CTreeCellRow>& cells, double z, double y)
{
    return nearestListing(
        cells, [&](const CTreeCellRow& c) { return c.zmin <= z && z <= c.zmax && c.ymin <= y && y <= c.ymax; },
        [](const CTreeCellRow& c) { return c.xmax; });
}

// The whole scene seen from above: the widest cell shows the colour of the
// nearest listing cell over it inside its outline, and the camera is a dark
// dot where its eye stands.
TEST_F(BatchPicturesTest, TreePictureFillsACellWithItsObjectCountAndDotsTheCamera)
{
    const std::string picture = file("tree.png");
    const CRun made = run({"--size", "60x40", "--fence", "3", "--leaf", "2", "--depth", "4", "--frames", "1",
                           "--tree-view", "all", "--tree-image", picture});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<CTreeCellRow> cells = treeCellRows(contents(file("tree-cells.csv")));
    ASSERT_FALSE(cells.empty());
    CImage image;
    ASSERT_TRUE(readPng(picture, image));
    const CWholeSceneMap map(cells, camera.eye);

    int maxObjects = 0;
    const CTreeCellRow* widest = &cells[0];
    for (const CTreeCellRow& c : cells) {
        maxObjects = std::max(maxObjects, c.objects);
        if ((c.zmax - c.zmin) * (c.xmax - c.xmin) > (widest->zmax - widest->zmin) * (widest->xmax - widest->xmin))
            widest = &c;
    }
    // The cell over the widest one's middle that the picture shows there.
    const double z = 0.5 * (widest->zmin + widest->zmax), x = 0.5 * (widest->xmin + widest->xmax);
    const int shown = shownFromAbove(cells, z, x);
    const CRgb fill = sequentialColour(double(shown) / maxObjects);
    int filled = 0, samples = 0;
    for (int i = 1; i < 10; ++i) {
        for (int j = 1; j < 10; ++j, ++samples) {
            const double sz = widest->zmin + (widest->zmax - widest->zmin) * (0.3 + 0.4 * i / 10.0);
            const double sx = widest->xmin + (widest->xmax - widest->xmin) * (0.3 + 0.4 * j / 10.0);
            filled += pixelOf(image, map.px(sz), map.py(sx)) == fill;
        }
    }
    EXPECT_GT(filled, samples * 3 / 4) << "the widest cell's middle is not in the colour of " << shown << " objects";

    const int eyeX = map.px(camera.eye[2]), eyeY = map.py(camera.eye[0]);
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const CRgb dot = pixelOf(image, eyeX + dx, eyeY + dy);
            EXPECT_TRUE(dot[0] < 40 && dot[0] == dot[1] && dot[1] == dot[2])
                << "not the camera's dark dot at " << eyeX + dx << "," << eyeY + dy;
        }
    }
    // Beyond the dot's radius of 5 pixels, along the camera's own row, the plot goes on.
    EXPECT_NE(pixelOf(image, eyeX, eyeY - 8), pixelOf(image, eyeX, eyeY));
}

// The side view, z-y from +x, shows the cuts in y that the view from above
// hides: inside every cell, the colour of the nearest cell to +x over the same
// z and y that lists an object; and on one column of z, cells cut in y that
// differ in colour. The fence's panels stand in y, so a view along the fence
// would show them all on top of one another.
TEST_F(BatchPicturesTest, TreePictureSideViewShowsTheCutsInY)
{
    const std::string picture = file("tree.png");
    const CRun made = run({"--size", "60x40", "--fence", "3", "--leaf", "2", "--depth", "4", "--frames", "1",
                           "--tree-view", "all", "--tree-image", picture});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<CTreeCellRow> cells = treeCellRows(contents(file("tree-cells.csv")));
    CImage image;
    ASSERT_TRUE(readPng(picture, image));
    const CWholeSceneMap map(cells, camera.eye);
    int maxObjects = 0;
    for (const CTreeCellRow& c : cells)
        maxObjects = std::max(maxObjects, c.objects);
    // The cells' colours along a column of z, by the z where they start and end.
    std::map<std::pair<double, double>, std::set<int>> shownOnColumn;
    int checked = 0;
    for (const CTreeCellRow& c : cells) {
        if (map.zPixels(c.zmax - c.zmin) < 12.0 || map.yPixels(c.ymax - c.ymin) < 12.0)
            continue;
        ++checked;
        const double z = 0.5 * (c.zmin + c.zmax), y = 0.5 * (c.ymin + c.ymax);
        const int shown = shownFromTheSide(cells, z, y);
        shownOnColumn[{c.zmin, c.zmax}].insert(shown);
        const CRgb fill = sequentialColour(double(shown) / maxObjects);
        int filled = 0, samples = 0;
        for (int i = -2; i <= 2; ++i)
            for (int j = -2; j <= 2; ++j, ++samples)
                filled += pixelOf(image, map.px(z + 0.06 * i * (c.zmax - c.zmin)),
                                  map.sidePy(y + 0.06 * j * (c.ymax - c.ymin))) == fill;
        EXPECT_GT(filled, samples * 3 / 4) << "the cell at z " << c.zmin << ".." << c.zmax << ", y " << c.ymin << ".."
                                           << c.ymax << " is not in the colour of " << shown << " objects";
    }
    EXPECT_GT(checked, 4);
    bool cutShows = false;
    for (const auto& [column, shown] : shownOnColumn)
        cutShows = cutShows || shown.size() > 1;
    EXPECT_TRUE(cutShows) << "the fixture should cut some column of z in y into cells of different fullness";
}

// Where cells lie over one another, an empty one never hides one that lists
// objects, and of those the nearest shows, not the fullest: from above the
// fence's upper cells, not the fuller ones under them that hold the floor too.
TEST_F(BatchPicturesTest, TreePictureShowsTheNearestListingCellNotTheFullest)
{
    const std::string picture = file("tree.png");
    const CRun made = run({"--size", "60x40", "--fence", "20", "--leaf", "3", "--depth", "8", "--frames", "1",
                           "--tree-view", "all", "--tree-image", picture});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<CTreeCellRow> cells = treeCellRows(contents(file("tree-cells.csv")));
    CImage image;
    ASSERT_TRUE(readPng(picture, image));
    const CWholeSceneMap map(cells, camera.eye);
    int maxObjects = 0;
    for (const CTreeCellRow& c : cells)
        maxObjects = std::max(maxObjects, c.objects);
    ASSERT_GT(maxObjects, 1) << "the fixture should hold some leaf of more than one object";
    // Whether an outline of a cell over the point lies within two pixels of it.
    const auto nearOutline = [&](double z, double other, bool side) {
        for (const CTreeCellRow& c : cells) {
            const double low = side ? c.ymin : c.xmin, high = side ? c.ymax : c.xmax;
            const double pixels = side ? map.yPixels(1.0) : map.xPixels(1.0);
            if (c.zmin <= z && z <= c.zmax && low <= other && other <= high &&
                std::min({map.zPixels(z - c.zmin), map.zPixels(c.zmax - z), (other - low) * pixels,
                          (high - other) * pixels}) < 2.0)
                return true;
        }
        return false;
    };
    int differs = 0, checked = 0, matched = 0;
    // Between the panels (panel k stands from z -2k-1 to -2k), where from the side no object lies over the cells.
    for (double z = -38.5; z < 0.0; z += 0.5) {
        for (const double x : {-6.0, -1.0, 1.0, 3.0}) {
            if (nearOutline(z, x, false))
                continue;
            const int shown = shownFromAbove(cells, z, x);
            int fullest = 0;
            for (const CTreeCellRow& c : cells)
                if (c.zmin <= z && z <= c.zmax && c.xmin <= x && x <= c.xmax)
                    fullest = std::max(fullest, c.objects);
            differs += shown != fullest;
            ++checked;
            matched += pixelOf(image, map.px(z), map.py(x)) == sequentialColour(double(shown) / maxObjects);
        }
        const bool betweenPanels = std::fmod(-z, 2.0) > 1.25 && std::fmod(-z, 2.0) < 1.75;
        for (const double y : {2.0, 7.0}) {
            if (!betweenPanels || nearOutline(z, y, true))
                continue;
            ++checked;
            matched += pixelOf(image, map.px(z), map.sidePy(y)) ==
                       sequentialColour(double(shownFromTheSide(cells, z, y)) / maxObjects);
        }
    }
    // The camera's lines cross a few of the places.
    EXPECT_GT(checked, 60);
    EXPECT_GT(matched, checked * 9 / 10);
    EXPECT_GT(differs, checked / 5) << "the fixture should have places where the nearest is not the fullest, more "
                                       "than the few that a picture of the fullest could match by chance";
}

// With both split rules, each setting's tree picture shows its own rule's
// tree in the first row and the other's below, on one fill scale; its cells
// file lists its own tree's cells.
TEST_F(BatchPicturesTest, TreePictureOfEachRuleShowsItsOwnTreeFirstAndTheOthersBelow)
{
    const CRun made = run({"--size", "60x40", "--fence", "10", "--leaf", "3", "--depth", "8", "--split",
                           "midpoint,sah", "--frames", "1", "--tree-view", "all", "--tree-image", file("t.png")});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::vector<CTreeCellRow> midpoint = treeCellRows(contents(file("t-f10-l3-d8-cells.csv")));
    const std::vector<CTreeCellRow> sah = treeCellRows(contents(file("t-f10-l3-d8-sah-cells.csv")));
    ASSERT_NE(midpoint.size(), sah.size()) << "the fixture's rules should build different trees";
    int maxObjects = 0;
    for (const auto* cells : {&midpoint, &sah})
        for (const CTreeCellRow& c : *cells)
            maxObjects = std::max(maxObjects, c.objects);
    const CWholeSceneMap map(midpoint, camera.eye);
    // Where a rule's cells differ from the other's, its row shows its own.
    const auto fullestAt = shownFromAbove;
    const struct {
        const char* picture;
        const std::vector<CTreeCellRow>* rows[2];
    } pictures[] = {{"t-f10-l3-d8.png", {&midpoint, &sah}}, {"t-f10-l3-d8-sah.png", {&sah, &midpoint}}};
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.picture);
        CImage image;
        ASSERT_TRUE(readPng(file(p.picture), image));
        int told = 0;
        for (int row = 0; row < 2; ++row) {
            const std::vector<CTreeCellRow>& own = *p.rows[row];
            const std::vector<CTreeCellRow>& other = *p.rows[1 - row];
            for (const CTreeCellRow& c : own) {
                if (map.xPixels(c.xmax - c.xmin) < 10.0 || (c.zmax - c.zmin) < 1.5)
                    continue;
                const double z = 0.5 * (c.zmin + c.zmax), x = 0.5 * (c.xmin + c.xmax);
                const int shown = fullestAt(own, z, x);
                if (shown == fullestAt(other, z, x))
                    continue;
                ++told;
                EXPECT_EQ(pixelOf(image, map.px(z) + 2, map.py(x, row) + 2), sequentialColour(double(shown) / maxObjects))
                    << "row " << row << " at z " << z << ", x " << x;
            }
        }
        EXPECT_GT(told, 2) << "too few places where the rules' trees differ";
    }
}

// The companion of the tree picture lists one cell per leaf the tree message counts.
TEST_F(BatchPicturesTest, TreePictureHasOneCellPerLeaf)
{
    for (const char* view : {"camera", "all"}) {
        SCOPED_TRACE(view);
        const std::string picture = file(std::string("tree-") + view + ".png");
        const CRun made = run({"--size", "60x40", "--fence", "10", "--leaf", "3", "--depth", "8", "--tree-view",
                               view, "--tree-image", picture});
        ASSERT_EQ(made.status, 0) << made.err;
        const long long leaves = printed(made.out, "Tree contains ([0-9]+) leaves");
        EXPECT_EQ(leaves, 48);
        std::istringstream cells(contents(file(std::string("tree-") + view + "-cells.csv")));
        std::string header;
        std::getline(cells, header);
        EXPECT_EQ(header, "xmin,xmax,ymin,ymax,zmin,zmax,objects");
        long long rows = 0, listed = 0;
        for (std::string line; std::getline(cells, line); ++rows)
            listed += std::stoll(line.substr(line.rfind(',') + 1));
        EXPECT_EQ(rows, leaves);
        EXPECT_EQ(listed, 104) << "48 leaves with 2.16667 objects on average";
        CImage image;
        EXPECT_TRUE(readPng(picture, image));
        EXPECT_GT(image.width, 600);
    }
}

// Second minus first, per pixel, and in a sweep one set of cost files per setting.
TEST_F(BatchPicturesTest, DifferenceHoldsSecondMinusFirst)
{
    const CRun made = run({"--size", "40x30", "--fence", "50", "--leaf", "2,8", "--diff-image", file("d"),
                           "--cost-image", file("c")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(files(), (std::vector<std::string>{"c-f50-l2-d20-leafs.csv", "c-f50-l2-d20-leafs.png",
                                                 "c-f50-l2-d20-tests.csv", "c-f50-l2-d20-tests.png",
                                                 "c-f50-l2-d20-time.csv", "c-f50-l2-d20-time.png",
                                                 "c-f50-l8-d20-leafs.csv", "c-f50-l8-d20-leafs.png",
                                                 "c-f50-l8-d20-tests.csv", "c-f50-l8-d20-tests.png",
                                                 "c-f50-l8-d20-time.csv", "c-f50-l8-d20-time.png", "d-leafs.csv",
                                                 "d-leafs.png", "d-tests.csv", "d-tests.png"}))
        << "the difference has no time: a change of noise";
    for (const char* word : {"leafs", "tests"}) {
        SCOPED_TRACE(word);
        const auto first = flatten(readGrid(contents(file(std::string("c-f50-l2-d20-") + word + ".csv"))));
        const auto second = flatten(readGrid(contents(file(std::string("c-f50-l8-d20-") + word + ".csv"))));
        const auto difference = flatten(readGrid(contents(file(std::string("d-") + word + ".csv"))));
        ASSERT_EQ(difference.size(), first.size());
        bool changed = false;
        for (std::size_t i = 0; i < difference.size(); ++i) {
            ASSERT_EQ(difference[i], second[i] - first[i]) << i;
            changed = changed || difference[i] != 0;
        }
        EXPECT_TRUE(changed);
    }
}

// A difference needs both settings' frames: when one failed, the run says so
// and fails, and writes no difference.
TEST_F(BatchPicturesTest, NoDifferenceWithoutBothFrames)
{
    CBatchSettings settings;
    settings.width = 20;
    settings.height = 10;
    settings.fenceSizes = {5};
    settings.leafSizes = {5, -1};
    settings.differencePrefix = file("d");
    CPictureOutputs pictures(settings);
    ASSERT_EQ(pictures.prepare(), "");
    CFenceCache scene;
    CObject* fence = scene.scene(CSceneChoice{CSceneKind::fence, 5});
    const CSettingRenderer tree(fence, 1, scene.lights(), CTreeBuild(), camera, false);
    const CRendering frame = tree.renderFrame(20, 10, 1, CPixelCounting::on);
    const CLastFrameVisitor visit = pictures.visitor({5, 5, 20}, fence);
    ASSERT_TRUE(visit);
    visit(tree, frame);
    testing::internal::CaptureStderr();
    EXPECT_EQ(pictures.finish({}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "RayTracerBatch: --diff-image: a setting failed; no difference written\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// Paths that cannot work are refused before anything is traced, the names
// made from a prefix as well as the names given.
TEST_F(BatchPicturesTest, OutputProblems)
{
    fs::create_directory(directory / "taken.png");
    fs::create_directory(directory / "c-tests.png");
    std::ofstream(file("plain")) << "x";
    const std::string missing = file("missing");
    const struct {
        std::vector<std::string> arguments;
        std::string message;
    } refused[] = {
        {{"--cost-image", missing + "/c"},
         "RayTracerBatch: --cost-image: cannot write '" + missing + "/c-leafs.png': no directory '" + missing + "'"},
        {{"--tree-image", file("taken.png")},
         "RayTracerBatch: --tree-image: cannot write '" + file("taken.png") + "': it is a directory"},
        {{"--report", missing + "/r"},
         "RayTracerBatch: --report: cannot write '" + missing + "/r': no directory '" + missing + "'"},
        {{"--report", file("plain")},
         "RayTracerBatch: --report: '" + file("plain") + "' is not a directory"},
        {{"--cost-image", file("c")},
         "RayTracerBatch: --cost-image: cannot write '" + file("c") + "-tests.png': it is a directory"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments{"--size", "20x10", "--fence", "5"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        const CRun run_ = run(arguments);
        EXPECT_EQ(run_.status, 2);
        EXPECT_EQ(run_.err, c.message + "\n");
        EXPECT_EQ(run_.out, "");
    }
    EXPECT_EQ(files(), std::vector<std::string>{"plain"});
}

}  // namespace
