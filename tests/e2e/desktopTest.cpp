/*
 * Support for tests that drive the ray tracer in a window of its own X server. SetUp brings up the
 * server and a connection, and startRayTracer launches the program with that server's display
 * name. frameReports then turns the program's console text back into statistics, using describe to
 * check each parsed line against the program's own print format.
 */
#include "desktopTest.h"

#include <cstdio>
#include <sstream>

std::vector<CFrameStatistics> frameReports(const std::string& output)
{
    static const std::string heading = "\n\nRendering complete\n";
    std::vector<CFrameStatistics> reports;
    for (std::size_t at = output.find(heading); at != std::string::npos; at = output.find(heading, at + 1)) {
        const std::size_t start = at + heading.size();
        const std::size_t end = output.find('\n', start);
        if (end == std::string::npos)
            break;  // the line is still being written
        // The newline is kept because describe's text ends with one, and the two are compared
        // whole.
        const std::string line = output.substr(start, end - start + 1);
        CFrameStatistics statistics;
        const int matched = std::sscanf(
            line.c_str(), "NumShadeRays = %lld, numShadowTestRays = %lld, numIntersectionTests = %lld, "
                          "numLeafsVisited = %lld",
            &statistics.shadeRays, &statistics.shadowTestRays, &statistics.intersectionTests,
            &statistics.leafsVisited);
        // Read back exactly as printed: no stray characters, signs or leading zeros.
        if (matched == 4 && describe(statistics) == line)
            reports.push_back(statistics);
    }
    return reports;
}

std::string describe(const CFrameStatistics& statistics)
{
    std::ostringstream report;
    printFrameReport(report, statistics);
    const std::string text = report.str();
    // Searching from size - 2 steps over the final newline, so "a\nb\n" gives "b\n".
    return text.substr(text.rfind('\n', text.size() - 2) + 1);
}

void CDesktopTest::SetUp()
{
    server = std::make_unique<CVirtualDisplay>();
    x = std::make_unique<CXConnection>(server->name());
}

void CDesktopTest::TearDown()
{
    // The connection is closed while the server it talks to still exists.
    x.reset();
    server.reset();
}

std::unique_ptr<CChildProcess> CDesktopTest::startRayTracer(const std::vector<std::string>& arguments,
                                                            const std::string& driver, bool stdoutIsTerminal,
                                                            const std::string& program)
{
    CChildOptions options;
    options.stdoutIsTerminal = stdoutIsTerminal;
    return startRayTracer(arguments, options, driver, program);
}

std::unique_ptr<CChildProcess> CDesktopTest::startRayTracer(const std::vector<std::string>& arguments,
                                                            CChildOptions options, const std::string& driver,
                                                            const std::string& program)
{
    // Replaces any DISPLAY the caller put in the options.
    options.environment["DISPLAY"] = server->name();
    for (const char* variable :
         {"GALLIUM_DRIVER", "LP_PERF", "LP_NUM_THREADS", "LIBGL_ALWAYS_SOFTWARE", "MESA_LOADER_DRIVER_OVERRIDE"})
        options.unset.push_back(variable);
    // A named driver is then in both unset and environment, so it takes effect only if the child
    // applies removals before settings.
    if (!driver.empty())
        options.environment["GALLIUM_DRIVER"] = driver;
    return std::make_unique<CChildProcess>(program, arguments, options);
}
