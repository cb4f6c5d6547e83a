/*
 * Traces one tree setting or a sweep of them, then writes the files asked for. Both routes build a
 * fence and lights, pass them to traceSetting, print what comes back on standard output and
 * release the scene before writeOutputs turns the results and one image into files. By then the
 * results are already printed, so a file that fails changes only the exit status.
 * outputPathsProblem takes no part in the run, so a caller can test the paths before any tracing.
 */
#include "app/batch/batchRun.h"

#include <unistd.h>

#include <iostream>
#include <vector>

#include "app/batch/atomicFile.h"
#include "app/batch/batchPlot.h"
#include "app/batch/batchSweep.h"
#include "app/batch/batchTable.h"
#include "app/batch/pngWriter.h"
#include "app/scene.h"

namespace {

const char* const program = "RayTracerBatch: ";

void reportError(const char* option, const std::string& message)
{
    std::cerr << program << option << ": " << message << std::endl;
}

// Progress of a sweep on the error stream: one line rewritten in place on a
// terminal, one line per setting elsewhere.
class CProgress {
public:
    // Standard error is tested because the progress goes there; standard output may be redirected
    // separately.
    CProgress() : terminal(isatty(STDERR_FILENO) == 1) {}

    void starting(std::size_t index, std::size_t count, const CTreeSetting& setting)
    {
        // The index counts from 0 and is shown from 1, so index 0 of 12 reads [1/12]. The erase
        // code after the text removes the tail of a longer line before it.
        std::cerr << (terminal ? "\r" : "") << "[" << index + 1 << "/" << count << "] fence " << setting.fenceSize
                  << " leaf " << setting.leafSize << " depth " << setting.depth << (terminal ? "\033[K" : "\n")
                  << std::flush;
    }

    // Clears the line before anything else is written to the terminal.
    void clear()
    {
        if (terminal)
            std::cerr << "\r\033[K" << std::flush;
    }

private:
    bool terminal;
};

// Writes the requested files; returns the exit status.
int writeOutputs(const CBatchSettings& settings, const std::vector<CSettingResult>& results, const CImage& image)
{
    // One failed output does not stop the next; the status stays 1 once set.
    int status = 0;
    if (!settings.csvPath.empty()) {
        const std::string text = csvText(results);
        const std::string error = writeFileAtomically(settings.csvPath, text.data(), text.size());
        if (!error.empty()) {
            reportError("--csv", error);
            status = 1;
        }
    }
    if (!settings.pngPath.empty()) {
        const std::string error = writePng(settings.pngPath, image);
        if (!error.empty()) {
            reportError("--png", error);
            status = 1;
        }
    }
    if (!settings.plotPath.empty()) {
        const CPlotResult plot = plotSweep(results, settings);
        if (plot.outcome != CPlotOutcome::written)
            reportError("--plot", plot.message);
        // Without gnuplot the table stands on its own.
        if (plot.outcome == CPlotOutcome::failed)
            status = 1;
    }
    return status;
}

int runSingle(const CBatchSettings& settings)
{
    const CTreeSetting setting{settings.fenceSizes[0], settings.leafSizes[0], settings.depths[0]};
    CObject* fence = buildFence(setting.fenceSize);
    CLight* lights = buildLights();
    CImage image;
    // A null image pointer is passed when no PNG is wanted.
    const CSettingResult result =
        traceSetting(fence, lights, setting, settings, CTreeMessages::toStandardOutput, &std::cout,
                     settings.pngPath.empty() ? nullptr : &image);
    std::cout << timingLine(result) << std::endl;
    freeFence(fence);
    delete[] lights;
    return writeOutputs(settings, {result}, image);
}

int runSweep(const CBatchSettings& settings)
{
    const std::vector<CTreeSetting> all = sweepSettings(settings);
    std::vector<CSettingResult> results;
    results.reserve(all.size());
    CImage lastImage;
    CProgress progress;
    CLight* lights = buildLights();
    CObject* fence = nullptr;

    printTableHeader(std::cout);
    for (std::size_t index = 0; index < all.size(); ++index) {
        // Only neighbours are compared, so fence sizes 100, 100, 200 build two fences, and a size
        // that came back later would be built again.
        const CTreeSetting& setting = all[index];
        // One fence serves every leaf and depth value of its size.
        if (index == 0 || setting.fenceSize != all[index - 1].fenceSize) {
            freeFence(fence);
            fence = buildFence(setting.fenceSize);
        }
        progress.starting(index, all.size(), setting);
        // The sweep keeps one image, that of its last setting.
        const bool last = index + 1 == all.size();
        results.push_back(traceSetting(fence, lights, setting, settings, CTreeMessages::discarded, nullptr,
                                       last && !settings.pngPath.empty() ? &lastImage : nullptr));
        // The row goes to standard output, which may be the same terminal, so the progress line
        // has to go first.
        progress.clear();
        printTableRow(std::cout, results.back());
    }
    freeFence(fence);
    delete[] lights;
    return writeOutputs(settings, results, lastImage);
}

}  // namespace

std::string outputPathsProblem(const CBatchSettings& settings)
{
    // Pointers into settings, so no path is copied. The order decides which problem is reported,
    // as the first one found ends the check.
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--png", &settings.pngPath}, {"--csv", &settings.csvPath}, {"--plot", &settings.plotPath}};
    for (const auto& output : outputs) {
        if (output.second->empty())
            continue;
        const std::string problem = outputPathProblem(*output.second);
        if (!problem.empty())
            return program + std::string(output.first) + ": " + problem;
    }
    return {};
}

int runBatch(const CBatchSettings& settings)
{
    return settings.isSweep() ? runSweep(settings) : runSingle(settings);
}
