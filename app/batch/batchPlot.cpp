#include "app/batch/batchPlot.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>

#include "app/batch/atomicFile.h"
#include "app/batch/interruptCleanup.h"
#include "app/batch/pngCheck.h"

extern char** environ;

namespace {

const char* axisLabel(CSweptAxis axis)
{
    switch (axis) {
    case CSweptAxis::fence:
        return "numFenceElements";
    case CSweptAxis::leaf:
        return "maxNumObjInLeaf";
    case CSweptAxis::depth:
        return "maxTreeDepth";
    default:
        return "setting (table row)";
    }
}

double sweptValue(CSweptAxis axis, const CSettingResult& result, std::size_t row)
{
    switch (axis) {
    case CSweptAxis::fence:
        return result.setting.fenceSize;
    case CSweptAxis::leaf:
        return result.setting.leafSize;
    case CSweptAxis::depth:
        return result.setting.depth;
    default:
        return double(row + 1);
    }
}

// The values that stay fixed along the plot, for its title.
std::string fixedValues(CSweptAxis axis, const CBatchSettings& settings)
{
    std::ostringstream text;
    text << settings.width << "x" << settings.height;
    if (axis != CSweptAxis::fence && settings.fenceSizes.size() == 1)
        text << ", numFenceElements " << settings.fenceSizes[0];
    if (axis != CSweptAxis::leaf && settings.leafSizes.size() == 1)
        text << ", maxNumObjInLeaf " << settings.leafSizes[0];
    if (axis != CSweptAxis::depth && settings.depths.size() == 1)
        text << ", maxTreeDepth " << settings.depths[0];
    return text.str();
}

struct CGnuplotRun {
    int status = -1;      // its exit status, or -1 when it never ran or died of a signal
    int startError = 0;   // why it never ran
    bool timedOut = false;  // it was ended after the time limit
};

using Clock = std::chrono::steady_clock;

// Writes the script into gnuplot's standard input, giving up at the deadline
// (a gnuplot that stops reading must not stop this process).
void sendScript(int fd, const std::string& script, Clock::time_point deadline)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    std::size_t written = 0;
    while (written < script.size()) {
        const ssize_t n = write(fd, script.data() + written, script.size() - written);
        if (n > 0) {
            written += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;  // it has gone; its exit status tells the rest
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return;
        pollfd ready{fd, POLLOUT, 0};
        poll(&ready, 1, int(std::min<long long>(left, 100)));
    }
}

// Waits for the child until the deadline; false if it is still running then.
bool waitUntil(pid_t child, int& status, Clock::time_point deadline)
{
    for (;;) {
        const pid_t got = waitpid(child, &status, WNOHANG);
        if (got == child)
            return true;
        if (got < 0 && errno != EINTR)
            return true;  // already collected: nothing left to wait for
        if (Clock::now() >= deadline)
            return false;
        usleep(10000);
    }
}

// Runs gnuplot, found on PATH, with the script on its standard input, in a
// process group of its own so that it and anything it starts can be ended
// together, by its id, when it passes the time limit or this process is stopped.
CGnuplotRun runGnuplot(const std::string& script, int timeLimitSeconds)
{
    CGnuplotRun run;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        run.startError = errno;
        return run;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    // It starts with the signal handling a program expects, whatever this one ignores or holds.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGPIPE, SIGXFSZ, SIGINT, SIGTERM, SIGHUP})
        sigaddset(&defaults, signal);
    sigset_t noneHeld;
    sigemptyset(&noneHeld);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneHeld);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    char program[] = "gnuplot";
    char* const arguments[] = {program, nullptr};
    pid_t child = 0;
    int spawnError = 0;
    {
        // Registered before a stop signal could find it running unknown.
        CInterruptBlock block;
        spawnError = posix_spawnp(&child, program, &actions, &attributes, arguments, environ);
        if (spawnError == 0)
            registerHelperProcess(child);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawnError != 0) {
        close(pipeEnds[1]);
        run.startError = spawnError;
        return run;
    }

    const auto deadline = Clock::now() + std::chrono::seconds(timeLimitSeconds);
    sendScript(pipeEnds[1], script, deadline);
    close(pipeEnds[1]);

    int status = 0;
    if (!waitUntil(child, status, deadline)) {
        kill(-child, SIGKILL);
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        run.timedOut = true;
    }
    {
        CInterruptBlock block;
        registerHelperProcess(0);
    }
    if (!run.timedOut && WIFEXITED(status))
        run.status = WEXITSTATUS(status);
    return run;
}

}  // namespace

std::string plotScript(const std::vector<CSettingResult>& results, const CBatchSettings& settings,
                       const std::string& outputPath)
{
    const CSweptAxis axis = sweptAxis(settings);
    std::ostringstream script;
    script << "if (strstrt(GPVAL_TERMINALS, 'pngcairo') > 0) {\n"
              "    set terminal pngcairo size 900,560 font 'sans,10'\n"
              "} else {\n"
              "    set terminal png size 900,560\n"
              "}\n";
    script << "set output '" << outputPath << "'\n";
    script << "set title 'RayTracerBatch: " << fixedValues(axis, settings) << "'\n";
    script << "set xlabel '" << axisLabel(axis) << "'\n"
           << "set ylabel 'leaf visits per primary ray'\n"
              "set y2label 'frame time (ms)'\n"
              "set ytics nomirror\n"
              "set y2tics\n"
              "set yrange [0:*]\n"
              "set y2range [0:*]\n"
              "set grid\n"
              "set key below\n"
              "set offsets graph 0.02, graph 0.02, 0, 0\n";
    if (axis == CSweptAxis::several)
        script << "set xtics 1\n";

    script << "$rows << EOD\n";
    script.precision(9);
    for (std::size_t row = 0; row < results.size(); ++row) {
        const CSettingResult& result = results[row];
        if (result.failed())
            continue;  // nothing measured
        const double visitsPerRay =
            result.primaryRays > 0 ? double(result.statistics.leafsVisited) / double(result.primaryRays) : 0.0;
        script << sweptValue(axis, result, row) << ' ' << visitsPerRay << ' ' << result.frameMs << '\n';
    }
    script << "EOD\n";
    script << "plot $rows using 1:2 axes x1y1 with linespoints lw 2 pt 7 title 'leaf visits per primary ray', \\\n"
              "     $rows using 1:3 axes x1y2 with linespoints lw 2 pt 5 title 'frame time (ms)'\n"
              "unset output\n";
    return script.str();
}

CPlotResult plotSweep(const std::vector<CSettingResult>& results, const CBatchSettings& settings)
{
    CPlotResult result;
    bool missing = false;
    const std::string error = writeFileWith(settings.plotPath, [&](const std::string& temporary) -> std::string {
        // The name goes into the script inside quotes; a symlink may lead anywhere.
        for (const char c : temporary)
            if (c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20)
                return "its folder's name holds quotes or control characters";
        const CGnuplotRun run = runGnuplot(plotScript(results, settings, temporary), settings.plotTimeLimit);
        if (run.startError == ENOENT) {
            missing = true;
            return "gnuplot not found";
        }
        if (run.startError != 0)
            return "cannot start gnuplot: " + std::string(std::strerror(run.startError));
        if (run.timedOut)
            return "gnuplot did not finish within " + std::to_string(settings.plotTimeLimit) + " s and was ended";
        if (run.status != 0)
            return "gnuplot failed";
        // gnuplot may end well after a short write (a full disk).
        const std::string problem = pngFileProblem(temporary);
        return problem.empty() ? problem : "gnuplot's image is not whole: " + problem;
    });
    if (missing) {
        result.outcome = CPlotOutcome::gnuplotMissing;
        result.message = "gnuplot not found; no plot written";
    } else if (!error.empty()) {
        result.outcome = CPlotOutcome::failed;
        result.message = error + "; no plot written";
    }
    return result;
}
