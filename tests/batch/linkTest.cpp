// The batch tool runs where no window system is installed: no GL, GLU, GLUT
// or X library among the shared libraries it loads.

#include <gtest/gtest.h>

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

}  // namespace
