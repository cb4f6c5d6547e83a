/*
 * Checks that outputPathProblem finds, before anything is written, whether a path can take a file:
 * an empty text means it can, otherwise the text names the obstacle. The cases run against one
 * subdirectory and one plain file made in the fixture's scratch directory.
 */
#include "batch/files/outputCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/scratchDirectoryTest.h"

namespace fs = std::filesystem;

namespace {

// The suite's tests stand in several files; the alias keeps its fixture one type.
using BatchOutputTest = CScratchDirectoryTest;

TEST_F(BatchOutputTest, PathsThatCannotTakeAFileAreFoundBeforeWriting)
{
    fs::create_directory(directory / "sub");
    // The stream is a temporary, so the file is written and closed when this statement ends.
    std::ofstream(directory / "plain") << "x";
    const std::string d = directory.string();
    // A trailing slash changes the message even for an existing directory, and a missing parent is
    // told apart from a parent that is a plain file.
    const struct {
        std::string path;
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

}  // namespace
