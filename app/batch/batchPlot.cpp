#include "app/batch/batchPlot.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

#include "app/batch/atomicFile.h"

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
    int status = -1;     // its exit status, or -1 when it never ran or died of a signal
    int startError = 0;  // why it never ran
};

// Runs gnuplot, found on PATH, with the script on its standard input.
CGnuplotRun runGnuplot(const std::string& script)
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
    char program[] = "gnuplot";
    char* const arguments[] = {program, nullptr};
    pid_t child = 0;
    const int spawnError = posix_spawnp(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawnError != 0) {
        close(pipeEnds[1]);
        run.startError = spawnError;
        return run;
    }

    // A gnuplot that stops reading early must not take this process with it.
    struct sigaction ignore {};
    struct sigaction saved {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    writeAll(pipeEnds[1], script.data(), script.size());
    close(pipeEnds[1]);
    sigaction(SIGPIPE, &saved, nullptr);

    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return run;
    }
    if (WIFEXITED(status))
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
    std::string error;
    const std::string temporary = createTemporaryBeside(settings.plotPath, error);
    if (temporary.empty()) {
        result.outcome = CPlotOutcome::failed;
        result.message = error;
        return result;
    }

    const CGnuplotRun run = runGnuplot(plotScript(results, settings, temporary));
    struct stat written {};
    if (run.status == 0 && stat(temporary.c_str(), &written) == 0 && written.st_size > 0) {
        result.message = commitTemporary(temporary, settings.plotPath);
        if (!result.message.empty())
            result.outcome = CPlotOutcome::failed;
        return result;
    }

    unlink(temporary.c_str());
    if (run.startError == ENOENT) {
        result.outcome = CPlotOutcome::gnuplotMissing;
        result.message = "gnuplot not found; no plot written";
    } else {
        result.outcome = CPlotOutcome::failed;
        if (run.startError != 0)
            result.message =
                "cannot start gnuplot: " + std::string(std::strerror(run.startError)) + "; no plot written";
        else if (run.status == 0)
            result.message = "gnuplot wrote nothing; no plot written";
        else
            result.message = "gnuplot failed; no plot written";
    }
    return result;
}
