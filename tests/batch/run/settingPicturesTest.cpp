#include "batch/run/settingPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct CFileNameCase {
    const char* given;
    bool sweep;
    const char* picture;  // settingFileName for fence 5, leaf 1, depth 20
    const char* cells;    // treeCellsPath of the picture
};

// The setting's tag goes before a .png ending whatever its case, as the image
// option takes .PNG for a PNG; other names get it at their end.
const CFileNameCase fileNameCases[] = {
    {"tree.png", false, "tree.png", "tree-cells.csv"},
    {"tree.png", true, "tree-f5-l1-d20.png", "tree-f5-l1-d20-cells.csv"},
    {"T.PNG", true, "T-f5-l1-d20.PNG", "T-f5-l1-d20-cells.csv"},
    {"T.Png", false, "T.Png", "T-cells.csv"},
    {"tree", true, "tree-f5-l1-d20", "tree-f5-l1-d20-cells.csv"},
    {"out.png/tree", true, "out.png/tree-f5-l1-d20", "out.png/tree-f5-l1-d20-cells.csv"},
    {"tree.ppm", true, "tree.ppm-f5-l1-d20", "tree.ppm-f5-l1-d20-cells.csv"},
};

TEST(SettingFileNameTest, ASweepTagsEachSettingsFileBeforeItsPngEndingInAnyCase)
{
    CBatchSettings single;
    CBatchSettings sweep;
    sweep.depths = {10, 20};
    for (const CFileNameCase& c : fileNameCases) {
        SCOPED_TRACE(c.given);
        const std::string picture = settingFileName(c.given, {5, 1, 20}, c.sweep ? sweep : single);
        EXPECT_EQ(picture, c.picture);
        EXPECT_EQ(treeCellsPath(picture), c.cells);
    }
}

}  // namespace
