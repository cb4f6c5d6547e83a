#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/childProcess.h"
#include "display/frameStatistics.h"
#include "virtualDisplay.h"
#include "xConnection.h"

constexpr const char* windowTitle = "Corvel Ray Tracer";

// Waits are generous: sanitizer builds, software GL and a machine busy with
// other tests all make the program slower. Only a hang should reach them.
constexpr CTimeout longWait{60000};

// The per-image reports in the order the program printed them, each read from
// "\n\nRendering complete\nNumShadeRays = ..., numLeafsVisited = ...\n".
std::vector<CFrameStatistics> frameReports(const std::string& output);

// The statistics line of a report (the last line of printFrameReport), for
// readable comparisons.
std::string describe(const CFrameStatistics& statistics);

// Each test has its own X server and its own connection to it, so that no
// window of one test can be mistaken for another's.
class CDesktopTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts RayTracer (the built one, or `program`) on this test's display.
    // With no `driver` it runs as a user's program does: Mesa's variables
    // that choose or tune the GL driver are taken out of its environment, so
    // Mesa picks its default (llvmpipe) and the program alone decides how it
    // draws. A test about a driver names it (llvmpipe or softpipe).
    std::unique_ptr<CChildProcess> startRayTracer(const std::vector<std::string>& arguments,
                                                  const std::string& driver = "",
                                                  bool stdoutIsTerminal = false,
                                                  const std::string& program = RAYTRACER_PATH);

    // The same, with the child's other options (working directory, a terminal
    // for standard error) as given.
    std::unique_ptr<CChildProcess> startRayTracer(const std::vector<std::string>& arguments, CChildOptions options,
                                                  const std::string& driver = "",
                                                  const std::string& program = RAYTRACER_PATH);

    std::unique_ptr<CVirtualDisplay> server;
    std::unique_ptr<CXConnection> x;
};
