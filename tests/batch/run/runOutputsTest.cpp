#include "batch/run/runOutputs.h"

#include <gtest/gtest.h>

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

}  // namespace
