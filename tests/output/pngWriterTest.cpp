#include "output/pngWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratchDirectoryTest.h"

namespace fs = std::filesystem;

namespace {

// The suite's tests stand in several files; the alias keeps its fixture one type.
using BatchOutputTest = CScratchDirectoryTest;

TEST_F(BatchOutputTest, AFailedWriteLeavesNothingBehind)
{
    // A directory where the file should go, and a missing folder: nothing is written.
    fs::create_directory(directory / "taken");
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

}  // namespace
