// The batch tool runs where no window system is installed: no GL, GLU, GLUT
// or X library among the shared libraries it loads.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "support/toolRun.h"

namespace {

// The names of the shared libraries `ldd` lists for a program, such as "libc.so.6".
std::vector<std::string> sharedLibraries(const std::string& program)
{
    const CToolRun ldd = runToEnd("ldd", {program}, CChildOptions(), CTimeout(30000));
    EXPECT_EQ(ldd.status, 0) << ldd.err;
    std::vector<std::string> names;
    for (const std::string& line : textLines(ldd.out)) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name)
            names.push_back(name);
    }
    return names;
}

// The libraries of `names` that belong to the window system.
std::vector<std::string> windowSystemLibraries(const std::vector<std::string>& names)
{
    static const char* const prefixes[] = {"libGL", "libOpenGL", "libglut", "libX", "libxcb"};
    std::vector<std::string> found;
    for (const std::string& name : names)
        for (const char* prefix : prefixes)
            if (name.rfind(prefix, 0) == 0)
                found.push_back(name);
    return found;
}

TEST(BatchLinkTest, BatchToolLoadsNoWindowSystemLibrary)
{
    const std::vector<std::string> libraries = sharedLibraries(RAYTRACERBATCH_PATH);
    ASSERT_FALSE(libraries.empty());
    EXPECT_EQ(windowSystemLibraries(libraries), std::vector<std::string>{});
}

// The same reading finds GLUT and X11 in the window program.
TEST(BatchLinkTest, WindowProgramLoadsGlutAndX11)
{
    const std::vector<std::string> found = windowSystemLibraries(sharedLibraries(RAYTRACER_PATH));
    auto has = [&](const std::string& prefix) {
        for (const std::string& name : found)
            if (name.rfind(prefix, 0) == 0)
                return true;
        return false;
    };
    EXPECT_TRUE(has("libglut")) << testing::PrintToString(found);
    EXPECT_TRUE(has("libX11")) << testing::PrintToString(found);
}

// The window program shares the cost maps, the file writer and the PNG
// encoder with the batch tool through the core, never the batch tool's Cairo
// pictures: none of the libraries the static Cairo brings is loaded.
TEST(BatchLinkTest, WindowProgramLoadsNoneOfCairosLibraries)
{
    const std::vector<std::string> libraries = sharedLibraries(RAYTRACER_PATH);
    ASSERT_FALSE(libraries.empty());
    static const char* const cairoLibraries[] = {"libcairo", "libpixman", "libfontconfig", "libfreetype"};
    std::vector<std::string> found;
    for (const std::string& name : libraries)
        for (const char* prefix : cairoLibraries)
            if (name.rfind(prefix, 0) == 0)
                found.push_back(name);
    EXPECT_EQ(found, std::vector<std::string>{});
    // The same reading sees them in the batch tool.
    const std::vector<std::string> batch = sharedLibraries(RAYTRACERBATCH_PATH);
    EXPECT_NE(std::find(batch.begin(), batch.end(), "libpixman-1.so.0"), batch.end()) << testing::PrintToString(batch);
}

}  // namespace
