#include "batch/run/runOutputs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct CFileNameCase {
    const char* given;
    bool sweep;
    const char* picture;  // the tree picture for fence 5, leaf 1, depth 20
    const char* cells;    // its cells
};

// The setting's tag goes before an image ending whatever its case, as the
// image options read .PNG for a PNG; other names get it at their end.
const CFileNameCase fileNameCases[] = {
    {"tree.png", false, "tree.png", "tree-cells.csv"},
    {"tree.png", true, "tree-f5-l1-d20.png", "tree-f5-l1-d20-cells.csv"},
    {"T.PNG", true, "T-f5-l1-d20.PNG", "T-f5-l1-d20-cells.csv"},
    {"T.Png", false, "T.Png", "T-cells.csv"},
    {"tree", true, "tree-f5-l1-d20", "tree-f5-l1-d20-cells.csv"},
    {"out.png/tree", true, "out.png/tree-f5-l1-d20", "out.png/tree-f5-l1-d20-cells.csv"},
    {"tree.ppm", true, "tree-f5-l1-d20.ppm", "tree-f5-l1-d20-cells.csv"},
};

TEST(RunOutputsTest, ASweepTagsEachSettingsFileBeforeItsImageEndingInAnyCase)
{
    CBatchSettings single;
    CBatchSettings sweep;
    sweep.depths = {10, 20};
    for (const CFileNameCase& c : fileNameCases) {
        SCOPED_TRACE(c.given);
        CBatchSettings settings = c.sweep ? sweep : single;
        settings.treeImagePath = c.given;
        const CTreeFiles files = CRunOutputs(settings).settingFiles({5, 1, 20}).tree;
        EXPECT_EQ(files.picture, c.picture);
        EXPECT_EQ(files.cells, c.cells);
    }
}

// A report in a reused folder removes the earlier one's files by their
// names, whatever its settings were; names of no report stay.
TEST(RunOutputsTest, AReportsFilesAreKnownByTheirNamesWhateverTheSettings)
{
    const struct {
        const char* name;
        bool isReports;
    } cases[] = {
        {"index.html", true},
        {"plot.png", true},
        {"difference-leafs.png", true},
        {"difference-tests.csv", true},
        {"f500-l5-d20-image.png", true},
        {"f1-l1-d0-tree-cells.csv", true},
        {"f500-l5-d20-sah-leafs.png", true},
        {"clusters-s2000-l5-d20-tests.csv", true},
        {"scatter-s10-l10-d30-sah-tree.png", true},
        // Earlier reports' names of the random scenes, which this one replaces.
        {"clusters-f2000-l5-d20-tests.csv", true},
        {"scatter-f10-l10-d30-sah-tree.png", true},
        {"s500-l5-d20-image.png", false},  // the squares' letter needs a scene
        {"scatter-t10-l10-d30-tree.png", false},
        {"scatter-ff10-l10-d30-tree.png", false},
        {"fence-s500-l5-d20-image.png", false},
        {"notes.txt", false},
        {"difference.png", false},
        {"difference-leafs.ppm", false},
        {"clusters-notes.png", false},
        {"fence-f500-l5-d20-image.png", false},  // the fence's tag has no scene
        {"f500-l5-image.png", false},
        {"f500-l5-d20-image.jpg", false},
        {"f500-l5-d20-sah-notes.csv", false},
        {"f500-l5-d20-midpoint-leafs.png", false},
        {"f0500-l5-d20-image.png", false},
        {"F500-l5-d20-image.png", false},
        {"f500-l5-d20-image.png.tmp", false},
        {"f99999999999-l5-d20-image.png", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isReportFileName(c.name), c.isReports) << c.name;
}

// A setting's tag names what its scene counts by a letter: f for the fence's
// panels, s for squares; the fence's names are those of every earlier run.
TEST(RunOutputsTest, ATagCarriesTheLetterOfWhatItsSceneCounts)
{
    const struct {
        CTreeSetting setting;
        const char* tag;
    } cases[] = {
        {{500, 5, 20}, "f500-l5-d20"},
        {{500, 5, 20, false, CSceneKind::fence, CSplitRule::CKind::sah}, "f500-l5-d20-sah"},
        {{2000, 5, 20, false, CSceneKind::scatter}, "scatter-s2000-l5-d20"},
        {{10, 1, 0, false, CSceneKind::clusters, CSplitRule::CKind::sah}, "clusters-s10-l1-d0-sah"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(settingTag(c.setting), c.tag);
}

// No two settings of a run share a file, whatever their scene, count, leaf,
// depth or rule: the numbers that could run into each other included.
TEST(RunOutputsTest, NoTwoSettingsOfARunShareAFile)
{
    CBatchSettings settings;
    settings.reportDirectory = "r";
    settings.costImagePrefix = "p";
    settings.treeImagePath = "t.png";
    settings.scenes = {CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters};
    settings.splits = {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah};
    settings.fenceSizes = {1, 11, 111};
    settings.leafSizes = {1, 11};
    settings.depths = {1, 11};
    settings.leafGiven = settings.depthGiven = true;  // as lists only come from the command line
    std::set<std::string> paths;
    int files = 0;
    CRunOutputs(settings).forEach([&](const std::string&, const std::string& path, bool) {
        ++files;
        EXPECT_TRUE(paths.insert(path).second) << path;
    });
    EXPECT_EQ(std::size_t(files), paths.size());
    EXPECT_GT(files, 3 * 3 * 2 * 2 * 2 * 7);
}

// Every file a report writes, of any scene and rule, is known as a report's.
TEST(RunOutputsTest, EverySettingsReportFilesAreAReportsFiles)
{
    CBatchSettings settings;
    settings.reportDirectory = "r";
    settings.scenes = {CSceneKind::fence, CSceneKind::scatter, CSceneKind::clusters};
    settings.splits = {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah};
    settings.fenceSizes = {1, 4194304};
    settings.differencePrefix = "d";
    int files = 0;
    CRunOutputs(settings).forEach([&](const std::string&, const std::string& path, bool inReportFolder) {
        if (!inReportFolder)
            return;
        ASSERT_EQ(path.compare(0, 2, "r/"), 0) << path;
        EXPECT_TRUE(isReportFileName(path.substr(2))) << path;
        ++files;
    });
    EXPECT_EQ(files, 3 * 2 * 2 * 7 + 4 + 1 + 1);
}

}  // namespace
