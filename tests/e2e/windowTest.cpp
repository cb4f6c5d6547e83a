// The program's window under a virtual X server with no window manager.

#include "desktopTest.h"

namespace {

// Runs a fresh copy of the program for each test, so a resize or redraw in one cannot affect the
// reports of another.
class CWindowTest : public CDesktopTest {
protected:
    // Starts the program with its defaults and waits for its window and first report.
    void SetUp() override
    {
        CDesktopTest::SetUp();
        program = startRayTracer({});
        ASSERT_TRUE(program->waitForOutput([](const std::string& out) { return frameReports(out).size() == 1; },
                                           longWait))
            << program->status() << "; output: \"" << program->output() << "\"";
        window = x->waitForWindow(windowTitle, longWait);
        ASSERT_NE(window, 0u);
    }

    void TearDown() override
    {
        // The program goes before the base fixture cleans up what it was running under.
        program.reset();
        CDesktopTest::TearDown();
    }

    // Counts reports from the program's start, including the one SetUp waited for: after one
    // redraw the count to ask for is 2.
    bool waitForReports(std::size_t count)
    {
        return program->waitForOutput([&](const std::string& out) { return frameReports(out).size() >= count; },
                                      longWait);
    }

    std::unique_ptr<CChildProcess> program;
    CXWindow window = 0;
};

TEST_F(CWindowTest, OpensAtItsPlaceAndSize)
{
    const CWindowGeometry geometry = x->geometry(window);
    EXPECT_EQ(geometry.width, 300);
    EXPECT_EQ(geometry.height, 200);
    EXPECT_EQ(geometry.x, 100);
    EXPECT_EQ(geometry.y, 100);
}

TEST_F(CWindowTest, EveryDisplayEventTracesTheWindowAgain)
{
    // Nothing in the scene or the window's size changes, so the second report must repeat the
    // first.
    x->requestRedraw(window);
    ASSERT_TRUE(waitForReports(2)) << "output: \"" << program->output() << "\"";
    const std::vector<CFrameStatistics> reports = frameReports(program->output());
    EXPECT_EQ(describe(reports[1]), describe(reports[0]));
}

TEST_F(CWindowTest, ResizedWindowIsTracedAtItsNewSize)
{
    x->resize(window, 600, 200);
    const bool traced = program->waitForOutput(
        [](const std::string& out) {
            const std::vector<CFrameStatistics> reports = frameReports(out);
            // 600 x 200 is 120000 pixels, so the bound is one shade ray for each pixel of the new
            // size; the old size had 60000 pixels. The last report is taken because one for the
            // old size may come before it.
            return reports.size() >= 2 && reports.back().shadeRays >= 120000;
        },
        longWait);
    EXPECT_TRUE(traced) << "output: \"" << program->output() << "\"";
    const CWindowGeometry geometry = x->geometry(window);
    EXPECT_EQ(geometry.width, 600);
    EXPECT_EQ(geometry.height, 200);
}

}  // namespace
