// The tree outputs of RayTracerBatch as a user meets them, whichever form of
// the tree it builds: the packet tracer's flat tree alone by default, the
// pointer tree with --reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/csvFields.h"
#include "support/scratchDirectoryTest.h"
#include "support/toolRun.h"

namespace fs = std::filesystem;

namespace {

const CTimeout runLimit(120000);

// The table's fields that differ between any two runs (times), or between the
// forms by design (the packet tracer's own arrays).
const std::set<std::string> fieldsOfTheRun = {"build_ms",     "frame_ms",     "mrays_per_s",  "frame_min_ms",
                                              "frame_max_ms", "build_min_ms", "build_max_ms", "counted_frame_ms",
                                              "packet_bytes"};

class CTreeFormTest : public CScratchDirectoryTest {
protected:
    // One run in a folder of its own: its tree lines and statistics line (a
    // sweep's table rows are its CSV's), and the files it wrote.
    struct CRunFiles {
        std::string report;
        fs::path folder;
    };

    CRunFiles run(const std::string& name, std::vector<std::string> arguments) const
    {
        const fs::path folder = directory / name;
        fs::create_directory(folder);
        const std::vector<std::string> outputs{"--size", "64x40", "--frames", "1", "--csv", (folder / "t.csv").string(),
                                               "--tree-image", (folder / "tree.png").string()};
        arguments.insert(arguments.end(), outputs.begin(), outputs.end());
        const CToolRun done = runToEnd(RAYTRACERBATCH_PATH, arguments, CChildOptions(), runLimit);
        EXPECT_EQ(done.status, 0) << done.err;
        CRunFiles files{"", folder};
        for (const std::string& line : textLines(done.out))
            if (line.rfind("Tree build ", 0) != 0 && line.rfind(" ", 0) != 0)
                files.report += line + "\n";
        return files;
    }

    static std::vector<std::string> names(const fs::path& folder)
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // The table's rows field by field, but for the run's own fields.
    static void expectSameTable(const std::string& flat, const std::string& pointer)
    {
        const std::vector<std::string> flatRows = textLines(flat), pointerRows = textLines(pointer);
        ASSERT_EQ(flatRows.size(), pointerRows.size());
        ASSERT_GT(flatRows.size(), 1u);
        const std::vector<std::string> header = csvFields(flatRows[0]);
        for (std::size_t row = 1; row < flatRows.size(); ++row) {
            const std::vector<std::string> a = csvFields(flatRows[row]), b = csvFields(pointerRows[row]);
            ASSERT_EQ(a.size(), header.size());
            ASSERT_EQ(b.size(), header.size());
            for (std::size_t k = 0; k < header.size(); ++k) {
                if (fieldsOfTheRun.count(header[k]) == 0) {
                    EXPECT_EQ(a[k], b[k]) << "row " << row << ", " << header[k];
                }
            }
        }
    }
};

// Over scenes, rules, trees of one leaf and deep ones, a sweep over both
// rules and several build threads: the tree lines, the statistics line, the
// table's tree columns, the tree pictures from the camera and of the whole
// scene, and their cells are those of the pointer tree.
TEST_F(CTreeFormTest, FlatTreeGivesThePointerTreesOutputs)
{
    const std::vector<std::vector<std::string>> settings = {
        {"--fence", "500", "--tree-view", "camera"},
        {"--fence", "300", "--depth", "0", "--tree-view", "all"},
        {"--scene", "scatter", "--count", "2000", "--split", "sah", "--leaf", "2", "--depth", "16"},
        {"--scene", "clusters", "--count", "2000", "--split", "midpoint,sah", "--tree-view", "all"},
        {"--fence", "20000", "--leaf", "3", "--depth", "14", "--threads", "4"},
    };
    int row = 0;
    for (const std::vector<std::string>& setting : settings) {
        SCOPED_TRACE(testing::PrintToString(setting));
        const std::string tag = std::to_string(row++);
        std::vector<std::string> reference = setting;
        reference.push_back("--reference");
        const CRunFiles flat = run("flat" + tag, setting);
        const CRunFiles pointer = run("pointer" + tag, reference);
        EXPECT_EQ(flat.report, pointer.report);
        const std::vector<std::string> written = names(flat.folder);
        ASSERT_EQ(written, names(pointer.folder));
        for (const std::string& name : written) {
            SCOPED_TRACE(name);
            const std::string a = contents(flat.folder / name), b = contents(pointer.folder / name);
            if (name == "t.csv")
                expectSameTable(a, b);
            else
                EXPECT_TRUE(a == b);
        }
    }
}

}  // namespace
