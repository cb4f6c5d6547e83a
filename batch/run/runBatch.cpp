#include "batch/options/programName.h"
#include "batch/run/runBatch.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <new>
#include <optional>
#include <vector>

#include "output/atomicFile.h"
#include "batch/files/outputCheck.h"
#include "batch/run/pictureOutputs.h"
#include "batch/run/runOutputs.h"
#include "batch/report/plot.h"
#include "batch/report/reportPage.h"
#include "batch/options/sweep.h"
#include "batch/run/settingRun.h"
#include "batch/run/tableWidth.h"
#include "batch/report/table.h"
#include "batch/run/fenceCache.h"
#include "batch/files/imageFile.h"
#include "output/progressLine.h"
#include "batch/files/standardOutput.h"
#include "app/displayMessage.h"
#include "output/silentStandardOutput.h"
#include "scenes/fence.h"
#include "output/quotedText.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"

namespace fs = std::filesystem;

namespace {

void reportError(const std::string& option, const std::string& message)
{
    std::cerr << batchPrefix << option << ": " << message << std::endl;
}

// Once per run: the system started fewer workers than asked for.
void noteThreads(const CBatchSettings& settings, const CSettingResult& result, bool& noted)
{
    if (noted || settings.quiet || result.failed() || result.threads >= settings.threads)
        return;
    noted = true;
    std::cerr << batchPrefix << "--threads: only " << result.threads << " of " << settings.threads
              << " threads could be started; tracing with " << result.threads << std::endl;
}

// Writes the requested files; returns the exit status.
int writeOutputs(const CBatchSettings& settings, const std::vector<CSettingResult>& results, const CImage& image)
{
    int status = 0;
    if (!settings.csvPath.empty()) {
        const std::string text = csvText(results, settings);
        const std::string error = writeFileAtomically(settings.csvPath, text.data(), text.size());
        if (!error.empty()) {
            reportError("--csv", error);
            status = 1;
        }
    }
    if (!settings.imagePath.empty() && image.width > 0) {
        const std::string error = writeImageFile(settings.imagePath, settings.imageFormat, image);
        if (!error.empty()) {
            reportError(settings.imageOption, error);
            status = 1;
        }
    }
    if (!settings.plotPath.empty()) {
        const CPlotResult plot = plotSweep(results, settings);
        for (const std::string& line : plot.gnuplotLines)
            reportError("--plot", line);
        if (plot.outcome == CPlotOutcome::failed || (plot.outcome == CPlotOutcome::gnuplotMissing && !settings.quiet))
            reportError("--plot", plot.message);
        // Without gnuplot the table stands on its own.
        if (plot.outcome == CPlotOutcome::failed)
            status = 1;
    }
    return status;
}

// The progress line goes to the error stream, and only when that is a terminal.
bool showsProgress(const CBatchSettings& settings) { return !settings.quiet && isatty(STDERR_FILENO) == 1; }

// For as long as it lives, the run's text (tree lines, statistics, the table)
// goes to the error stream when standard output takes a file, and nowhere
// with --quiet; and each file written whole is named on the error stream.
class CRunStreams {
public:
    explicit CRunStreams(const CBatchSettings& settings) : saved(std::cout.rdbuf())
    {
        if (settings.quiet) {
            silence.emplace();
            return;
        }
        if (settings.writesStandardOutput()) {
            std::cout.flush();
            std::cout.rdbuf(std::cerr.rdbuf());
        }
        const std::string image = settings.imagePath;
        const std::string size = " (" + std::to_string(settings.width) + "x" + std::to_string(settings.height) + ")";
        reportWrittenFiles([image, size](const std::string& path) {
            std::cerr << batchPrefix << "wrote " << (path == standardOutputName ? "standard output" : escaped(path))
                      << (path == image ? size : "") << std::endl;
        });
    }
    ~CRunStreams()
    {
        reportWrittenFiles(nullptr);
        silence.reset();
        std::cout.rdbuf(saved);
    }
    CRunStreams(const CRunStreams&) = delete;
    CRunStreams& operator=(const CRunStreams&) = delete;

private:
    std::streambuf* saved;
    std::optional<CSilentStandardOutput> silence;
};

// Traces every setting in this process; one fence serves consecutive settings of its size.
class CLocalRunner : public CSettingRunner {
public:
    explicit CLocalRunner(const CBatchSettings& runSettings) : settings(runSettings) { scene.emplace(); }
    ~CLocalRunner() override { finish(); }
    CLocalRunner(const CLocalRunner&) = delete;
    CLocalRunner& operator=(const CLocalRunner&) = delete;

    CSettingResult trace(const CTreeSetting& setting, CTreeMessages treeMessages, std::ostream* frameReports,
                         CImage* lastImage, CProgressLine* progress, CPictureOutputs& pictures) override
    {
        CSettingResult failed = startSettingResult(setting, settings);
        CObject* fence = settingFence(*scene, setting, settings, failed);
        if (fence == nullptr)
            return failed;
        return traceSetting(fence, scene->lights(), setting, settings, treeMessages, frameReports, lastImage, progress,
                            pictures.visitor(setting, fence));
    }

    void finish() override { scene.reset(); }

private:
    const CBatchSettings& settings;
    std::optional<CFenceCache> scene;
};

int runSingle(const CBatchSettings& settings, CPictureOutputs& pictures, CSettingRunner& runner)
{
    const CTreeSetting setting = sweepSettings(settings).front();
    CImage image;
    CProgressLine progress(STDERR_FILENO, showsProgress(settings));
    const CSettingResult result = runner.trace(setting, CTreeMessages::toStandardOutput, &std::cout,
                                               settings.imagePath.empty() ? nullptr : &image, &progress, pictures);
    runner.finish();
    // One setting ends as RayTracer ends: with the message and exit status 1.
    if (result.failed())
        displayMessage(MSG_ERROR, "%s", result.failure.c_str());
    bool noted = false;
    noteThreads(settings, result, noted);
    std::cout << timingLine(result) << std::endl;
    noteStandardOutput();
    const int status = writeOutputs(settings, {result}, image);
    return pictures.finish({result}) != 0 ? 1 : status;
}

int runSweep(const CBatchSettings& settings, CPictureOutputs& pictures, CSettingRunner& runner)
{
    const std::vector<CTreeSetting> all = sweepSettings(settings);
    std::vector<CSettingResult> results;
    results.reserve(all.size());
    CImage lastImage;
    CProgressLine progress(STDERR_FILENO, showsProgress(settings));
    bool noted = false;
    bool anyFailed = false;

    // The table fits the terminal it goes to: standard output, or the error stream when a file takes that.
    // Under mpirun it is whole: mpirun hands a rank's output on through a terminal of its own, whatever
    // it then goes to.
    const int tableDescriptor = settings.writesStandardOutput() ? STDERR_FILENO : STDOUT_FILENO;
    const std::size_t width = runner.ranked() ? std::size_t(-1) : tableWidth(tableDescriptor, std::getenv("COLUMNS"));
    const CTableLayout table(settings, runner.ranked(), width);
    printTableHeader(std::cout, table);
    noteStandardOutput();
    progress.beginSweep(int(all.size()));
    for (std::size_t index = 0; index < all.size(); ++index) {
        const CTreeSetting& setting = all[index];
        progress.setLabel("[" + std::to_string(index + 1) + "/" + std::to_string(all.size()) + "] " +
                          settingLabel(setting, settings));
        const bool last = index + 1 == all.size();
        results.push_back(runner.trace(setting, CTreeMessages::discarded, nullptr,
                                       last && !settings.imagePath.empty() ? &lastImage : nullptr, &progress,
                                       pictures));
        progress.settingDone();
        noteThreads(settings, results.back(), noted);
        anyFailed = anyFailed || results.back().failed();
        printTableRow(std::cout, table, results.back());
        noteStandardOutput();
    }
    runner.finish();
    // Every output is written even when another one fails; a failed row still fails the run.
    const int written = writeOutputs(settings, results, lastImage);
    const int finished = pictures.finish(results);
    return anyFailed || written != 0 || finished != 0 ? 1 : 0;
}

}  // namespace

void useBatchMessages()
{
    setFatalMessagePrefix(batchPrefix);
}

namespace {

template <typename T>
bool repeats(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) != values.end();
}

// Whether a swept list names a value twice, so that two settings share a tag and
// their files a name: the rules that make the names cannot tell, one by one can.
bool repeatsAValue(const CBatchSettings& settings)
{
    return repeats(settings.scenes) || repeats(settings.fenceSizes) || repeats(settings.leafSizes) ||
           repeats(settings.depths) || repeats(settings.splits);
}

}  // namespace

std::string outputPathsProblem(const CBatchSettings& settings)
{
    const std::string& report = settings.reportDirectory;
    std::error_code ignored;
    bool reportMadeLater = false;
    if (!report.empty()) {
        struct stat status {};
        const bool exists = stat(report.c_str(), &status) == 0;
        if (exists && !S_ISDIR(status.st_mode))
            return batchPrefix + std::string("--report: ") + quoted(report) + " is not a directory";
        // A report replaces an earlier one's files; anything else in the folder is not its to replace.
        if (exists && !fs::is_empty(report, ignored) && !holdsEarlierReport(report))
            return batchPrefix + std::string("--report: ") + quoted(report) +
                   " holds other files and no earlier report; name a new or empty folder";
        reportMadeLater = !exists;
    }
    const CRunOutputs outputs(settings);
    COutputCheck check;
    // A report folder yet to be made must be one that can be made.
    std::string problem = reportMadeLater ? check.add("--report", outputs.reportFolder()) : "";
    const CRunOutputs::CTaker add = [&](const std::string& option, const std::string& path, bool inReportFolder) {
        if (problem.empty())
            problem = check.add(option, path, inReportFolder && reportMadeLater);
    };
    outputs.forEachOfNoSetting(add);
    if (problem.empty() && outputs.hasSettingFiles()) {
        // The first setting's names one by one; the others by the rules that make them, when those are
        // sure to make no name that fails or is taken, and else one by one too.
        const std::vector<CTreeSetting> all = sweepSettings(settings);
        outputs.forEachOfSetting(all.front(), add);
        if (problem.empty() && all.size() > 1) {
            std::vector<COutputCheck::CPattern> patterns = outputs.settingPatterns(all.front());
            for (COutputCheck::CPattern& pattern : patterns)
                pattern.inNewFolder = pattern.inNewFolder && reportMadeLater;
            if (repeatsAValue(settings) || !check.coversPatterns(patterns, outputs.settingTags(all.front())))
                for (std::size_t s = 1; s < all.size() && problem.empty(); ++s)
                    outputs.forEachOfSetting(all[s], add);
        }
    }
    return problem.empty() ? problem : batchPrefix + problem;
}

int runBatch(const CBatchSettings& settings)
{
    CLocalRunner runner(settings);
    return runBatch(settings, runner);
}

// What each model of the run dropped of its file, a line for each kind.
void noteModelsDropped(const CBatchSettings& settings)
{
    if (settings.quiet)
        return;
    for (std::size_t k = 0; k < settings.scenes.size(); ++k) {
        const CModelMesh* model = modelOfScene(settings.scenes[k]);
        if (model == nullptr ||
            std::find(settings.scenes.begin(), settings.scenes.begin() + long(k), settings.scenes[k]) !=
                settings.scenes.begin() + long(k))
            continue;
        for (const std::string& note : {droppedPrimitives(*model), droppedTriangles(*model)})
            if (!note.empty())
                std::cerr << batchPrefix << "model " << quoted(model->path) << ": " << note << std::endl;
    }
}

int runBatch(const CBatchSettings& settings, CSettingRunner& runner)
{
    noteModelsDropped(settings);
    const CRunStreams streams(settings);
    CPictureOutputs pictures(settings);
    const std::string error = pictures.prepare();
    if (!error.empty()) {
        std::cerr << error << std::endl;
        return 1;
    }
    return settings.isSweep() ? runSweep(settings, pictures, runner) : runSingle(settings, pictures, runner);
}
