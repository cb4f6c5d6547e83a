/*
 * Tests the output side of the batch program: atomic file writes, the check of a target path
 * before any work, the order of a sweep, the figures a traced setting reports, the check of a PNG
 * on disk and the CSV table. The file tests run in a scratch directory and compare its whole
 * listing where a leftover temporary would matter. The sweep and table tests need no files and
 * compare complete strings or counts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/atomicFile.h"
#include "batch/files/pngCheck.h"
#include "batch/options/sweep.h"
#include "batch/run/settingRun.h"
#include "batch/report/table.h"
#include "app/pngWriter.h"
#include "app/scene.h"
#include "support/scratchDirectoryTest.h"
#include "bsp/bspLeaf.h"

namespace fs = std::filesystem;

namespace {

class BatchOutputTest : public CScratchDirectoryTest {};

TEST_F(BatchOutputTest, WritesTheBytesOverAnOldFileAndLeavesNoTemporary)
{
    const fs::path target = directory / "table.csv";
    // Longer than the new text, so a write that only covered the first bytes would leave a tail of
    // the old one.
    std::ofstream(target) << "old contents that are longer";
    const std::string text = "a,b\n1,2\n";
    EXPECT_EQ(writeFileAtomically(target.string(), text.data(), text.size()), "");
    EXPECT_EQ(contents(target), text);
    EXPECT_EQ(entries(), std::vector<std::string>{"table.csv"});
}

TEST_F(BatchOutputTest, AFailedWriteLeavesNothingBehind)
{
    // A directory where the file should go, and a missing folder: nothing is written.
    fs::create_directory(directory / "taken");
    // With a file inside, the test can see that the directory in the way is left as it was,
    // contents included.
    std::ofstream(directory / "taken" / "inside") << "x";
    const struct {
        fs::path target;
        std::string error;
    } cases[] = {
        {directory / "taken", "cannot write '" + (directory / "taken").string() + "': it is a directory"},
        {directory / "missing" / "a.png",
         "cannot write '" + (directory / "missing" / "a.png").string() + "': No such file or directory"},
    };
    CImage image(2, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.string());
        EXPECT_EQ(writePng(c.target.string(), image), c.error);
        EXPECT_EQ(entries(), (std::vector<std::string>{"taken", "taken/inside"}));
        EXPECT_EQ(contents(directory / "taken" / "inside"), "x");
    }
}

TEST_F(BatchOutputTest, PathsThatCannotTakeAFileAreFoundBeforeWriting)
{
    fs::create_directory(directory / "sub");
    std::ofstream(directory / "plain") << "x";
    const std::string d = directory.string();
    const struct {
        std::string path;
        // Empty for a path that can take a file. A trailing slash has a message of its own: 'sub'
        // is a directory, 'sub/' is not a file name.
        std::string problem;
    } cases[] = {
        {d + "/sub/out.png", ""},
        {d + "/plain", ""},  // an existing file is replaced
        {d + "/sub", "cannot write '" + d + "/sub': it is a directory"},
        {d + "/sub/", "cannot write '" + d + "/sub/': not a file name"},
        {d + "/none/out.png", "cannot write '" + d + "/none/out.png': no directory '" + d + "/none'"},
        {d + "/plain/out.png", "cannot write '" + d + "/plain/out.png': '" + d + "/plain' is not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(outputPathProblem(c.path), c.problem);
    }
}

TEST(BatchSweepTest, RunsFenceOutermostThenLeafThenDepth)
{
    CBatchSettings settings;
    settings.fenceSizes = {1, 2};
    settings.leafSizes = {3, 4};
    settings.depths = {5, 6};
    // Each setting prints as three digits, so 136 is fence 1, leaf 3, depth 6: the depth changes
    // fastest and the fence slowest.
    std::ostringstream order;
    for (const CTreeSetting& s : sweepSettings(settings))
        order << s.fenceSize << s.leafSize << s.depth << ' ';
    EXPECT_EQ(order.str(), "135 136 145 146 235 236 245 246 ");
}

TEST(BatchSweepTest, EachSettingReportsItsOwnTree)
{
    CBatchSettings settings;
    settings.width = 30;
    settings.height = 20;
    settings.frames = 2;
    CObject* fence = buildFence(10);
    CLight* lights = buildLights();
    auto trace = [&](const CTreeSetting& setting) {
        return traceSetting(fence, lights, setting, settings, CTreeMessages::discarded, nullptr, nullptr);
    };
    // The first two settings are equal, so anything carried over from one build to the next shows
    // as a difference between their results. The third, with depth 0, gives a single leaf.
    const CSettingResult first = trace({10, 1, 20});
    const CSettingResult second = trace({10, 1, 20});
    const CSettingResult single = trace({10, 1, 0});
    // The scene can go before the checks, which read only numbers held in the results.
    freeFence(fence);
    delete[] lights;

    EXPECT_GT(first.leaves, 1);
    EXPECT_EQ(first.width, 30);
    EXPECT_EQ(first.height, 20);
    EXPECT_EQ(first.frames, 2);
    EXPECT_EQ(second.leaves, first.leaves);
    EXPECT_EQ(second.averageObjectsPerLeaf, first.averageObjectsPerLeaf);
    EXPECT_EQ(second.statistics.leafsVisited, first.statistics.leafsVisited);
    EXPECT_EQ(single.leaves, 1);
    // The one leaf holds the 10 panels and the floor.
    EXPECT_EQ(single.averageObjectsPerLeaf, 11.0f);
    // 30 * 20 pixels: the count is that of one frame, although two were traced.
    EXPECT_EQ(first.primaryRays, 600);
    EXPECT_GE(first.statistics.shadeRays, 600);
}

// Only a whole image may replace an old plot: a short write leaves a PNG that
// starts well and stops anywhere.
TEST_F(BatchOutputTest, OnlyAWholePngPassesTheCheck)
{
    CImage image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, CColour(float(x) / 16.0f, float(y) / 16.0f, 0.25f));
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(encodePng(image, bytes), "");
    const std::string whole(bytes.begin(), bytes.end());
    std::string damaged = whole;
    // A flipped bit leaves the length right, so the damage shows only in the contents.
    damaged[whole.size() / 2] = char(damaged[whole.size() / 2] ^ 0x10);
    std::string badHeader = whole;
    badHeader[12] = 'X';  // the first chunk's type, no longer IHDR (and no longer its CRC)
    // The last 12 bytes of a PNG are its IEND chunk: length, type and CRC of 4 bytes each, with no
    // data. Cutting them off leaves every other chunk intact and still counts as cut short.
    const struct {
        const char* label;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"whole", whole, ""},
        {"empty", "", "the image is empty"},
        {"signature only", whole.substr(0, 8), "the image is cut short"},
        {"cut in the header", whole.substr(0, 20), "the image is cut short"},
        {"cut in the middle", whole.substr(0, whole.size() / 2), "the image is cut short"},
        {"without its end chunk", whole.substr(0, whole.size() - 12), "the image is cut short"},
        {"one byte short", whole.substr(0, whole.size() - 1), "the image is cut short"},
        {"a flipped bit", damaged, "the image is damaged"},
        {"a broken first chunk", badHeader, "the image is damaged"},
        {"bytes after the end", whole + "x", "bytes after the end of the image"},
        {"not a PNG", "GIF89a and more", "not a PNG image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The stream is a temporary, so the file is written out and closed by the end of this
        // statement, before the check opens it.
        std::ofstream(directory / "plot.png", std::ios::binary) << c.bytes;
        EXPECT_EQ(pngFileProblem(file("plot.png")), c.problem);
    }
}

TEST(BatchTableTest, CsvHasTheTableColumnsUnderAHeader)
{
    CSettingResult row;
    row.setting = {500, 5, 20};
    row.leaves = 544;
    row.averageObjectsPerLeaf = float(2144.0 / 544.0);
    row.statistics.shadeRays = 60000;
    row.statistics.shadowTestRays = 27422;
    row.statistics.intersectionTests = 1243525;
    row.statistics.leafsVisited = 257361;
    row.buildMs = 1.5;
    row.buildMinMs = 1.25;
    row.buildMaxMs = 2;
    // With 60000 shade and 27422 shadow rays this gives 87422 / 43.711 ms, the 2.000 million rays
    // per second in the table.
    row.frameMs = 43.711;
    row.frameMinMs = 40.5;
    row.frameMaxMs = 50.25;
    row.width = 300;
    row.height = 200;
    row.threads = 15;
    row.frames = 3;
    row.tree.nodes = 1087;
    row.tree.leaves = 544;
    row.tree.emptyLeaves = 2;
    row.tree.deepestLeaf = 11;
    row.tree.references = 2144;
    row.tree.fewestObjects = 0;
    row.tree.medianObjects = 4.5;
    row.tree.mostObjects = 5;
    // Printed with semicolons, 2;0;10;232;300, so the histogram stays one CSV field.
    row.tree.leafSizes = {2, 0, 10, 232, 300};
    row.tree.memoryBytes = 97208;
    row.tree.predictedTraversals = 9.25;
    row.tree.predictedLeafVisits = 2.625;
    row.tree.predictedTests = 11.40625;
    row.tree.predictedCost = 921.75;
    row.packetBytes = 40000;
    // The per-ray columns divide by the 50000 rays in the box and not by all 60000: 147000 / 50000
    // = 2.94 leaf visits and 700000 / 50000 = 14 tests. The other rays' columns are what remains
    // of the totals: 257361 - 147000 = 110361 and 1243525 - 700000 = 543525.
    row.cameraRays = {60000, 50000, 147000, 700000};
    CSettingResult other = row;
    other.width = 1920;
    other.height = 1080;
    other.threads = 1;
    other.frames = 1;
    // The first row leaves this at its default, and its column is empty there; here it prints as
    // 45.500.
    other.countedFrameMs = 45.5;
    other.setting.scene = CSceneKind::clusters;
    other.setting.split = CSplitRule::CKind::sah;
    other.setting.automaticDepth = true;
    CSettingResult failed = other;
    // The comma forces quotes around the field. A failed row keeps its setting, size, threads,
    // frames, seed and costs, and leaves the measured columns empty, though the figures copied
    // from other are still in it.
    failed.failure = "out of memory, it says";
    CBatchSettings settings;
    settings.seed = 7;
    settings.sahCosts = {1.0, 5.0, 0.25};
    const std::string tree = "nodes,empty_leaves,deepest_leaf,references,objects_per_leaf_min,"
                             "objects_per_leaf_median,objects_per_leaf_max,leaf_size_histogram,tree_bytes,packet_bytes,"
                             "predicted_traversals,predicted_leaf_visits,camera_leaf_visits_per_ray,predicted_tests,"
                             "camera_tests_per_ray,predicted_sah_cost,camera_rays_in_box,camera_leaf_visits,"
                             "camera_intersection_tests,other_rays_leaf_visits,other_rays_intersection_tests\n";
    // Shared by the two rows that ran, as they differ only in columns before this part.
    const std::string measured = ",1087,2,11,2144,0,4.5,5,2;0;10;232;300,97208,40000,9.250,2.6250,2.9400,11.4062,"
                                 "14.0000,921.750,50000,147000,700000,110361,543525\n";
    // The columns of earlier versions lead, in their order; the spread, the
    // frame that counted per pixel and the tree's columns follow.
    EXPECT_EQ(csvText({row, other, failed}, settings),
              "panels,leaf_size,depth,leaves,avg_objects_per_leaf,shade_rays,shadow_rays,intersection_tests,"
              "leaf_visits,build_ms,frame_ms,mrays_per_s,width,height,threads,frames,failure,"
              "frame_min_ms,frame_max_ms,build_min_ms,build_max_ms,counted_frame_ms,"
              "scene,seed,split,sah_traversal,sah_intersection,sah_empty_bonus,automatic_depth," +
                  tree +
                  "500,5,20,544,3.94118,60000,27422,1243525,257361,1.500,43.711,2.000,300,200,15,3,,"
                  "40.500,50.250,1.250,2.000,,fence,7,midpoint,1,5,0.25,0" +
                  measured +
                  "500,5,20,544,3.94118,60000,27422,1243525,257361,1.500,43.711,2.000,1920,1080,1,1,,"
                  "40.500,50.250,1.250,2.000,45.500,clusters,7,sah,1,5,0.25,1" +
                  measured +
                  "500,5,20,,,,,,,,,,1920,1080,1,1,\"out of memory, it says\",,,,,,clusters,7,sah,1,5,0.25,1"
                  ",,,,,,,,,,,,,,,,,,,,,\n");
    // The same figures as in the table, rounded for reading: 43.711 ms becomes 43.7.
    EXPECT_EQ(timingLine(row), "Tree build 1.50 ms, frame 43.7 ms, 2.00 Mrays/s");
}

}  // namespace
