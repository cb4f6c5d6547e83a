/*
 * Pins the text that sweep results turn into: the CSV of csvText, the one-line summary of
 * timingLine, and the aligned console table. The tests fill CSettingResult rows by hand and
 * compare the output with literal strings, so no tree is built and no frame is rendered. For the
 * table, a CTableLayout made from the settings and an optional width picks the columns first;
 * printTableHeader and printTableRow then take that same layout, which keeps headings and values
 * aligned. Failed results pass through the same printers and must keep their setting while their
 * measurements give way to the reason.
 */
#include "batch/report/table.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include <string>

namespace {

// Three rows cover the CSV's forms: a plain result, one with the optional measurements filled in,
// and a failed one. The comparison is of the whole text, so a moved column, a changed precision or
// a lost comma fails it.
TEST(BatchTableTest, CsvHasTheTableColumnsUnderAHeader)
{
    CSettingResult row;
    row.setting = {500, 5, 20};
    row.leaves = 544;
    // 2144 / 544 is 3.941176..., which the CSV gives as 3.94118.
    row.averageObjectsPerLeaf = float(2144.0 / 544.0);
    row.statistics.shadeRays = 60000;
    row.statistics.shadowTestRays = 27422;
    row.statistics.intersectionTests = 1243525;
    row.statistics.leafsVisited = 257361;
    row.buildMs = 1.5;
    row.buildMinMs = 1.25;
    row.buildMaxMs = 2;
    // The throughput column derives from this: 60000 shade rays and 27422 shadow rays make 87422
    // rays, and over 43.711 ms that is 2.000 million rays a second.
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
    // The CSV joins these with semicolons, as 2;0;10;232;300, so a list of any length stays within
    // one field.
    row.tree.leafSizes = {2, 0, 10, 232, 300};
    row.tree.memoryBytes = 97208;
    row.tree.predictedTraversals = 9.25;
    row.tree.predictedLeafVisits = 2.625;
    row.tree.predictedTests = 11.40625;
    row.tree.predictedCost = 921.75;
    row.packetBytes = 40000;
    // The per-ray columns divide by the second number, the rays in the box, not by the first:
    // 147000 / 50000 gives 2.9400 leaf visits, 700000 / 50000 gives 14.0000 tests and 80000 /
    // 50000 gives 1.6000 hits. The columns for other rays are the totals less the camera's share:
    // 257361 - 147000 = 110361 visits and 1243525 - 700000 = 543525 tests.
    row.statistics.kinds[int(CRayKind::camera)] = {60000, 50000, 147000, 700000, 80000};
    // Shadow rays follow the same rule: 160000 / 27000 is 5.9259 tests and 4000 / 27000 is 0.1481
    // hits per ray.
    row.statistics.kinds[int(CRayKind::shadow)] = {27422, 27000, 33000, 160000, 4000};
    row.statistics.kinds[int(CRayKind::reflected)] = {500, 400, 600, 2000, 300};
    CSettingResult other = row;
    other.width = 1920;
    other.height = 1080;
    other.threads = 1;
    other.frames = 1;
    // Left unset in the first row, where the column stays empty instead of showing a zero.
    other.countedFrameMs = 45.5;
    other.setting.scene = CSceneKind::clusters;
    other.setting.split = CSplitRule::CKind::sah;
    other.setting.automaticDepth = true;
    // The CSV orders these differently: the four means per line from 2.62134 to 9.08234 come
    // first, then the two line counts, and the traversals, 11.20654, last. The first row has no
    // uniform lines and leaves all seven fields empty.
    other.uniform = {100000, 73277, 11.20654, 2.62134, 11.38034, 2.13134, 9.08234};
    CSettingResult failed = other;
    // The comma in the reason makes the CSV quote the field; unquoted it would shift every later
    // column. The copied measurements are still set here, yet the failed row must leave them empty
    // and keep the setting, image size, threads and frames.
    failed.failure = "out of memory, it says";
    CBatchSettings settings;
    settings.seed = 7;
    // Traversal, intersection and empty bonus, in that order. Like the seed they belong to the
    // whole run, so each CSV row repeats them, even a row split at the midpoint.
    settings.sahCosts = {1.0, 5.0, 0.25};
    const std::string tree = "nodes,empty_leaves,deepest_leaf,references,objects_per_leaf_min,"
                             "objects_per_leaf_median,objects_per_leaf_max,leaf_size_histogram,tree_bytes,packet_bytes,"
                             "predicted_traversals,predicted_leaf_visits,camera_leaf_visits_per_ray,predicted_tests,"
                             "camera_tests_per_ray,predicted_sah_cost,camera_rays_in_box,camera_leaf_visits,"
                             "camera_intersection_tests,other_rays_leaf_visits,other_rays_intersection_tests,"
                             "shadow_tests_per_ray,reflected_tests_per_ray,camera_hits_per_ray,shadow_hits_per_ray,"
                             "reflected_hits_per_ray,camera_rays,camera_hit_tests,shadow_rays_in_box,shadow_leaf_visits,"
                             "shadow_intersection_tests,shadow_hit_tests,reflected_rays,reflected_rays_in_box,"
                             "reflected_leaf_visits,reflected_intersection_tests,reflected_hit_tests,"
                             "uniform_whole_box_leaf_visits_per_line,uniform_whole_box_tests_per_line,"
                             "uniform_first_hit_leaf_visits_per_line,uniform_first_hit_tests_per_line,uniform_lines,"
                             "uniform_lines_hitting,uniform_whole_box_traversals_per_line,counted\n";
    const std::string measured = ",1087,2,11,2144,0,4.5,5,2;0;10;232;300,97208,40000,9.250,2.6250,2.9400,11.4062,"
                                 "14.0000,921.750,50000,147000,700000,110361,543525,5.9259,5.0000,1.6000,0.1481,"
                                 "0.7500,60000,80000,27000,33000,160000,4000,500,400,600,2000,300";
    // The columns of earlier versions lead, in their order; the spread, the
    // frame that counted per pixel, the tree's columns and what the first
    // column counts follow.
    EXPECT_EQ(csvText({row, other, failed}, settings),
              "panels,leaf_size,depth,leaves,avg_objects_per_leaf,shade_rays,shadow_rays,intersection_tests,"
              "leaf_visits,build_ms,frame_ms,mrays_per_s,width,height,threads,frames,failure,"
              "frame_min_ms,frame_max_ms,build_min_ms,build_max_ms,counted_frame_ms,"
              "scene,seed,split,sah_traversal,sah_intersection,sah_empty_bonus,automatic_depth," +
                  tree +
                  "500,5,20,544,3.94118,60000,27422,1243525,257361,1.500,43.711,2.000,300,200,15,3,,"
                  "40.500,50.250,1.250,2.000,,fence,7,midpoint,1,5,0.25,0" +
                  measured + ",,,,,,,,panels\n" +
                  "500,5,20,544,3.94118,60000,27422,1243525,257361,1.500,43.711,2.000,1920,1080,1,1,,"
                  "40.500,50.250,1.250,2.000,45.500,clusters,7,sah,1,5,0.25,1" +
                  measured + ",2.6213,11.3803,2.1313,9.0823,100000,73277,11.2065,squares\n" +
                  "500,5,20,,,,,,,,,,1920,1080,1,1,\"out of memory, it says\",,,,,,clusters,7,sah,1,5,0.25,1"
                  ",,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,,squares\n");
    // The summary rounds more coarsely than the CSV: 43.711 ms becomes 43.7 and 2.000 becomes
    // 2.00.
    EXPECT_EQ(timingLine(row), "Tree build 1.50 ms, frame 43.7 ms, 2.00 Mrays/s");
}

// The table's first column is headed by what the run's scenes count; the
// CSV keeps "panels" for every scene, for the readers of earlier files.
TEST(BatchTableTest, TheCountsHeaderSaysWhatTheScenesCount)
{
    // Scenes that count the same thing share its name, as scatter and clusters do with squares; a
    // mix of panels and squares falls back to the neutral "count".
    const struct {
        std::vector<CSceneKind> scenes;
        const char* header;
    } cases[] = {
        {{CSceneKind::fence}, " panels  leaf"},
        {{CSceneKind::scatter}, "squares  leaf"},
        {{CSceneKind::scatter, CSceneKind::clusters}, "squares  leaf"},
        {{CSceneKind::fence, CSceneKind::clusters}, "  count  leaf"},
    };
    for (const auto& c : cases) {
        CBatchSettings settings;
        settings.scenes = c.scenes;
        std::ostringstream out;
        printTableHeader(out, CTableLayout(settings));
        // Thirteen characters span the first column, seven wide and right-aligned, and the leaf
        // column, six wide.
        EXPECT_EQ(out.str().substr(0, 13), c.header);
        // With no results at all the CSV still has its header line.
        EXPECT_EQ(csvText({}, settings).substr(0, 7), "panels,");
    }
}

// A narrow line keeps the columns a reader needs most, in the table's
// order: the setting, then the counts and the frame time, the tree and the
// spread after them; a row holds the same columns as the header.
TEST(BatchTableTest, ANarrowLineKeepsTheColumnsMostNeededInTheTablesOrder)
{
    CBatchSettings settings;
    settings.scenes = {CSceneKind::scatter};
    settings.splits = {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah};
    CSettingResult row;
    row.setting = {2000, 5, 20, false, CSceneKind::scatter, CSplitRule::CKind::sah};
    row.leaves = 851;
    row.statistics.intersectionTests = 930566;
    row.statistics.leafsVisited = 217658;
    row.frameMs = 0.37;
    // The columns shown take 7, 6, 6, 10, 13, 12, 10, 9 and 9 characters, 82 in all, so an exact
    // fit counts as fitting. Once a column does not fit, less needed ones are not tried: at 61 the
    // setting, scene, split and isectTests take 50, leafVisits would make 62, and frameMs stays
    // out although it would end at 60. At 10 the setting's 19 characters remain regardless.
    const struct {
        std::size_t width;
        const char* header;
        const char* row;
    } cases[] = {
        {82,
         "squares  leaf depth    leaves   isectTests  leafVisits   frameMs    scene    split",
         "   2000     5    20       851       930566      217658      0.37  scatter      sah"},
        {80, "squares  leaf depth   isectTests  leafVisits   frameMs    scene    split",
         "   2000     5    20       930566      217658      0.37  scatter      sah"},
        {62, "squares  leaf depth   isectTests  leafVisits    scene    split",
         "   2000     5    20       930566      217658  scatter      sah"},
        {61, "squares  leaf depth   isectTests    scene    split", "   2000     5    20       930566  scatter      sah"},
        {40, "squares  leaf depth    scene    split", "   2000     5    20  scatter      sah"},
        {10, "squares  leaf depth", "   2000     5    20"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const CTableLayout layout(settings, false, c.width);
        std::ostringstream header, text;
        printTableHeader(header, layout);
        printTableRow(text, layout, row);
        EXPECT_EQ(header.str(), std::string(c.header) + "\n");
        EXPECT_EQ(text.str(), std::string(c.row) + "\n");
        // Even the widest case here leaves some columns out, and the layout must report that.
        EXPECT_GT(layout.hidden, 0u);
    }
    // Wide enough, every column; a failed row its three numbers and why.
    const CTableLayout everything(settings, true);
    EXPECT_EQ(everything.hidden, 0u);
    std::ostringstream header;
    printTableHeader(header, everything);
    EXPECT_GT(header.str().size(), 250u);
    EXPECT_EQ(header.str().substr(header.str().size() - 14), "ranks threads\n");
    CSettingResult failed = row;
    failed.failure = "out of memory";
    std::ostringstream text;
    // The reason is not cut to the width: 19 characters of setting and 23 of message make 42 on a
    // line of 40.
    printTableRow(text, CTableLayout(settings, false, 40), failed);
    EXPECT_EQ(text.str(), "   2000     5    20  failed: out of memory\n");
}

// Every column fits some width, and no width gives a row wider than itself
// but for the three numbers of a setting.
TEST(BatchTableTest, NoLineIsWiderThanItsWidth)
{
    CBatchSettings settings;
    CSettingResult row;
    row.setting = {500, 5, 20};
    std::size_t previous = 0;
    // Starts at 19, the 7 + 6 + 6 characters of the setting's columns, which are kept at any
    // width; below that the bound could not hold.
    for (std::size_t width = 19; width <= 400; ++width) {
        const CTableLayout layout(settings, true, width);
        std::ostringstream header;
        printTableHeader(header, layout);
        // The newline is not part of the line's width.
        EXPECT_LE(header.str().size() - 1, width);
        EXPECT_GE(layout.shown.size(), previous) << "a wider line never shows fewer columns";
        previous = layout.shown.size();
    }
}

}  // namespace

namespace {

// Splits on runs of whitespace, so the checks below do not depend on column widths. A blank cell
// would vanish and shift the rest, which is why the word count is compared with the header's
// before cells are picked from the end.
std::vector<std::string> words(const std::string& line)
{
    std::istringstream in(line);
    std::vector<std::string> found;
    for (std::string word; in >> word;)
        found.push_back(word);
    return found;
}

// The uniform lines' four columns close the table, before the ranks: the
// means per line through the whole box and to the first hit, or a dash each
// when the run followed none; a failed row shows none of them.
TEST(BatchTableTest, UniformLinesCloseTheTableRow)
{
    const CTableLayout layout(CBatchSettings(), true);
    std::ostringstream header;
    printTableHeader(header, layout);
    const std::vector<std::string> names = words(header.str());
    // Must stop the test when it fails, since stepping back six from the end of a shorter vector
    // is undefined.
    ASSERT_GE(names.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(names.end() - 6, names.end()),
              (std::vector<std::string>{"uniVisits", "uniTests", "uniHitVisits", "uniHitTests", "ranks", "threads"}));

    CSettingResult result;
    result.setting = {500, 5, 20};
    // The table shows only the last four of these, to two decimals: 2.62, 11.38, 2.13 and 9.08.
    result.uniform = {100000, 73277, 11.2065, 2.62134, 11.3803, 2.13134, 9.08234};
    result.ranks = 2;
    result.threads = 4;
    CSettingResult none = result;
    // A default value stands for a run that followed no uniform lines.
    none.uniform = CUniformLineMeans();
    CSettingResult failed = result;
    failed.failure = "out of memory for the uniform lines' tree (--uniform-rays 0 follows none)";
    std::ostringstream rows;
    for (const CSettingResult& r : {result, none, failed})
        printTableRow(rows, layout, r);
    std::istringstream lines(rows.str());
    std::string line;
    std::getline(lines, line);
    const std::vector<std::string> row = words(line);
    ASSERT_EQ(row.size(), names.size());
    EXPECT_EQ(std::vector<std::string>(row.end() - 6, row.end()),
              (std::vector<std::string>{"2.62", "11.38", "2.13", "9.08", "2", "4"}));
    std::getline(lines, line);
    const std::vector<std::string> dashes = words(line);
    ASSERT_EQ(dashes.size(), names.size());
    // Stops two short of the end because ranks and threads still hold numbers in this row.
    EXPECT_EQ(std::vector<std::string>(dashes.end() - 6, dashes.end() - 2),
              (std::vector<std::string>{"-", "-", "-", "-"}));
    std::getline(lines, line);
    // Compared as a whole line, since the reason holds spaces and would not split into one word
    // per column.
    EXPECT_EQ(line, "    500     5    20  failed: out of memory for the uniform lines' tree (--uniform-rays 0 follows none)");
}

}  // namespace
