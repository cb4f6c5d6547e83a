#include "output/atomicFile.h"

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

TEST_F(BatchOutputTest, WritesTheBytesOverAnOldFileAndLeavesNoTemporary)
{
    const fs::path target = directory / "table.csv";
    std::ofstream(target) << "old contents that are longer";
    const std::string text = "a,b\n1,2\n";
    EXPECT_EQ(writeFileAtomically(target.string(), text.data(), text.size()), "");
    EXPECT_EQ(contents(target), text);
    EXPECT_EQ(entries(), std::vector<std::string>{"table.csv"});
}

}  // namespace
