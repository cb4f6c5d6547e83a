// The programs as `cmake --install` puts them in a prefix, started from there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scenes/fenceScene.h"
#include "desktopTest.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"
#include "imageDifference.h"
#include "support/ppmRead.h"

namespace fs = std::filesystem;

namespace {

// Gives each test its own fresh installation: SetUp runs the build directory's install step into a
// new temporary prefix, the tests look at or start what landed there, and TearDown deletes it, so
// no test sees files left by another.
class CInstallTest : public CDesktopTest {
protected:
    void SetUp() override
    {
        CDesktopTest::SetUp();
        // mkdtemp overwrites the six X characters in place, so the pattern must be a writable
        // string; afterwards it holds the name of the directory made.
        std::string pattern = (fs::temp_directory_path() / "corvelInstall.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        prefix = pattern;
        CChildProcess install(CMAKE_COMMAND_PATH, {"--install", CORVEL_BUILD_DIR, "--prefix", prefix.string()});
        ASSERT_TRUE(install.waitForExit(longWait));
        // A fatal failure in SetUp makes GoogleTest skip the test body but still run TearDown, so
        // a failed install is reported here with its output and the prefix is still removed.
        ASSERT_TRUE(install.status().exited && install.status().code == 0) << install.output() << install.errors();
    }

    void TearDown() override
    {
        fs::remove_all(prefix);
        CDesktopTest::TearDown();
    }

    // Every file under the prefix, relative to it, sorted.
    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(prefix))
            if (!entry.is_directory())
                names.push_back(fs::relative(entry.path(), prefix).string());
        // Directory iteration has no defined order; sorting lets the result be compared with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path prefix;
};

TEST_F(CInstallTest, PutsTheProgramsTheirManPagesAndTheirDocumentationInThePrefix)
{
    const std::string batchDoc = "share/doc/" CORVEL_INSTALLED_BATCH_PACKAGE;
    EXPECT_EQ(files(), (std::vector<std::string>{"bin/RayTracer", "bin/RayTracerBatch", batchDoc + "/README.md",
                                                 batchDoc + "/copyright", "share/doc/corvel-raytracer/README.md",
                                                 "share/doc/corvel-raytracer/copyright",
                                                 "share/man/man1/RayTracer.1.gz", "share/man/man1/RayTracerBatch.1.gz"}));
    const fs::perms executable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // The mask drops the read and write bits; owner, group and others must all have execute
    // permission.
    for (const char* program : {"bin/RayTracer", "bin/RayTracerBatch"})
        EXPECT_EQ(fs::status(prefix / program).permissions() & executable, executable) << program;
}

TEST_F(CInstallTest, InstalledProgramsRunFromThePrefix)
{
    // The scene, its tree and the image the built programs give for 10 3 8.
    testing::internal::CaptureStdout();
    // Building the scene prints its tree lines to standard output, hence the capture around it;
    // both programs must begin their output with the same text.
    const CFenceScene scene(10, 3, 8);
    const std::string treeLines = testing::internal::GetCapturedStdout();
    // Neither program is given a size below, so 300x200 has to match their default.
    const CRendering expected = renderOffscreen(camera, scene.tracer, 300, 200, 1);

    // The batch tool needs no display.
    CChildOptions headless;
    headless.unset = {"DISPLAY"};
    CChildProcess version((prefix / "bin/RayTracerBatch").string(), {"--version"}, headless);
    ASSERT_TRUE(version.waitForExit(longWait));
    EXPECT_EQ(version.output(), "RayTracerBatch " CORVEL_VERSION "\n");

    const std::string image = (prefix / "batch.ppm").string();
    CChildProcess batch((prefix / "bin/RayTracerBatch").string(), {"--fence", "10", "--leaf", "3", "--depth", "8",
                                                                    "-o", image},
                        headless);
    ASSERT_TRUE(batch.waitForExit(longWait));
    ASSERT_TRUE(batch.status().exited && batch.status().code == 0) << batch.status() << batch.errors();
    // Only the start is compared, since more output may follow the tree lines.
    EXPECT_EQ(batch.output().compare(0, treeLines.size(), treeLines), 0) << batch.output();
    CImage fromFile;
    ASSERT_TRUE(readPpm(image, fromFile));
    EXPECT_EQ(imageDifference(expected.image, fromFile), "");

    // The window program under this test's display.
    auto window = startRayTracer({"10", "3", "8"}, "", false, (prefix / "bin/RayTracer").string());
    // Once a frame report is there, the tree lines and the first frame's statistics can both be
    // read from the output.
    ASSERT_TRUE(window->waitForOutput([](const std::string& out) { return !frameReports(out).empty(); }, longWait))
        << window->status() << "; output: \"" << window->output() << "\"";
    EXPECT_EQ(window->output().compare(0, treeLines.size(), treeLines), 0) << window->output();
    EXPECT_EQ(describe(frameReports(window->output())[0]), describe(expected.statistics));
    const CXWindow shown = x->waitForWindow(windowTitle, longWait);
    ASSERT_NE(shown, 0u);
    EXPECT_EQ(imageDifference(expected.image, x->captureSettled(shown, longWait)), "");
}

}  // namespace
