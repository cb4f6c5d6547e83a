/*
 * Turns the last frame of a setting into picture files and, at the end of a run, writes the report
 * page that names them. The callback from visitor() leads to writeSetting(), which writes the
 * difference and the report's image, hands the tree to ruleTrees, and either writes the cost
 * pictures or keeps their counts for finish(). ruleTrees calls back into writeTrees(), perhaps
 * several settings later. Errors pass through written(), so one failed file does not stop the
 * others. prepare() must come before the first frame, as the pictures go into the folder it makes.
 */
#include "batch/options/programName.h"
#include "batch/run/pictureOutputs.h"
#include "batch/options/sceneView.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include "output/atomicFile.h"
#include "output/outputTarget.h"
#include "batch/options/commandLine.h"
#include "batch/report/plot.h"
#include "output/pngWriter.h"
#include "batch/run/settingPictures.h"
#include "output/quotedText.h"

namespace {

// The date and time now, in UTC.
std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    // A date with a four-digit year takes 23 characters and the terminating null, so 32 bytes hold
    // it.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace

// The callback given to ruleTrees holds this object's address, and settings is a reference: the
// object must stay in place, and the caller's settings must outlive it.
CPictureOutputs::CPictureOutputs(const CBatchSettings& runSettings)
    : settings(runSettings),
      files(runSettings),
      ruleTrees(runSettings, [this](const CTreeSetting& setting, const CTreeScene& scene,
                                    const std::vector<CRuleTree>& trees) { writeTrees(setting, scene, trees); })
{
    if (settings.reportDirectory.empty())
        return;
    reportRun.commandLine = settings.commandLine;
    reportRun.version = batchVersion();
    if (!reportRun.version.empty() && reportRun.version.back() == '\n')
        reportRun.version.pop_back();
    reportRun.date = utcNow();
    // The library returns 0 here when it cannot tell the number of threads.
    reportRun.machineThreads = int(std::thread::hardware_concurrency());
}

std::string CPictureOutputs::prepare()
{
    if (settings.reportDirectory.empty())
        return {};
    // EEXIST is let through because the folder may be there from an earlier run. It is also what
    // mkdir gives for a plain file of that name, so the stat below decides. Only the last part of
    // the path is made: a missing parent is an error.
    if (mkdir(settings.reportDirectory.c_str(), 0777) != 0 && errno != EEXIST)
        return batchPrefix + std::string("--report: cannot create ") + quoted(settings.reportDirectory) + ": " +
               std::strerror(errno);
    struct stat status {};
    if (stat(settings.reportDirectory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return batchPrefix + std::string("--report: ") + quoted(settings.reportDirectory) + " is not a directory";
    return {};
}

void CPictureOutputs::written(const char* option, const std::string& error)
{
    // An empty error means success, so callers pass each result on without testing it. The status
    // is only ever raised: a later success does not clear an earlier failure.
    if (error.empty())
        return;
    std::cerr << batchPrefix << option << ": " << error << std::endl;
    status = 1;
}

CLastFrameVisitor CPictureOutputs::visitor(const CTreeSetting& setting, const CObject* fence)
{
    if (!settings.needsPixelCounts() && settings.treeImagePath.empty())
        return nullptr;
    // The setting is copied into the callback, but the fence is held by pointer and must live
    // until the callback has run.
    return [this, setting, fence](const CSettingRenderer& tree, const CRendering& frame) {
        writeSetting(setting, fence, tree, frame);
    };
}

void CPictureOutputs::writeSetting(const CTreeSetting& setting, const CObject* fence, const CSettingRenderer& tree,
                                   const CRendering& frame)
{
    const std::string caption = settingCaption(setting, settings);
    const CSettingFiles names = files.settingFiles(setting);
    // The first frame to arrive is stored with its caption, and a later one is compared with it.
    // If just one setting gets this far, differenceDone stays false and finish() reports it.
    if (!settings.differencePrefix.empty()) {
        if (firstCounts.empty() && firstCaption.empty()) {
            firstCounts = frame.counts;
            firstCaption = caption;
        } else {
            // The report shows the difference too, from its own copy beside the page.
            std::vector<CCountFiles> to{files.difference()};
            if (!settings.reportDirectory.empty())
                to.push_back(files.reportDifference());
            // Errors come back in the order of the file sets: index 0 belongs to --diff-image, and
            // index 1 exists only when the report's set was added.
            const std::vector<std::string> errors =
                writeDifferenceFiles(to, firstCounts, frame.counts, firstCaption, caption, settings.costScale);
            written("--diff-image", errors[0]);
            differenceDone = true;
            if (to.size() > 1) {
                written("--report", errors[1]);
                if (errors[1].empty())
                    reportDifference = {nameOf(to[1].leafsPicture), nameOf(to[1].testsPicture)};
            }
        }
    }
    const CCostRangeMaximum largest = largestCounts(frame.counts);
    if (!settings.reportDirectory.empty()) {
        // The page links to each file by its name beside it.
        CReportPictures pictures;
        pictures.setting = setting;
        pictures.mostLeafVisits = largest.leafsVisited;
        pictures.mostTests = largest.intersectionTests;
        const std::string imageError = writePng(names.reportImage, frame.image);
        written("--report", imageError);
        if (imageError.empty())
            pictures.image = nameOf(names.reportImage);
        // The row must be in place before ruleTrees.add() below, which may call writeTrees() at
        // once, and that looks the row up to enter the tree's name.
        reportPictures.push_back(pictures);
    }
    if (!settings.treeImagePath.empty() || !settings.reportDirectory.empty())
        ruleTrees.add(setting, tree, fence);
    // Without a report the row is the largest size_t, which is below no vector's size, so the row
    // checks in writeCosts() and costsNotWritten() fail and skip the report.
    const std::size_t reportRow = settings.reportDirectory.empty() ? std::size_t(-1) : reportPictures.size() - 1;
    if (settings.costImagePrefix.empty() && settings.reportDirectory.empty())
        return;
    if (!sharedCostRange()) {
        writeCosts(setting, frame.counts, reportRow, {});
        return;
    }
    // The range takes in this setting before its counts are stored, so it counts towards the
    // shared colours even if storing them fails.
    runMaximum.include(largest);
    // Only one setting's counts stay in memory; the others wait on disk for the run's range.
    if (!keptCounts)
        keptCounts.emplace(folderOf(costFiles(names).front().leafsCounts));
    // The width of a stored count follows from this maximum, so it has to cover all three kinds:
    // with 40 leafs, 300 tests and 90000 nanoseconds it is 90000.
    const std::string problem =
        keptCounts->keep(frame.counts,
                         std::max({largest.leafsVisited, largest.intersectionTests, largest.nanoseconds}));
    if (!problem.empty()) {
        costsNotWritten(setting, reportRow, problem);
        return;
    }
    // The number moves on only after a successful keep, to stay in step with the store's own
    // numbering: if the second of three settings fails to be kept, the first has 0 and the third
    // has 1.
    waitingCosts.push_back({setting, reportRow, keptNumber++});
}

std::vector<CCountFiles> CPictureOutputs::costFiles(const CSettingFiles& names) const
{
    // The order matters to writeCosts(), which reads the first error as --cost-image's and the
    // last as the report's. With one set, both are the same entry.
    std::vector<CCountFiles> to;
    if (!settings.costImagePrefix.empty())
        to.push_back(names.cost);
    if (!settings.reportDirectory.empty())
        to.push_back(names.reportCost);
    return to;
}

void CPictureOutputs::writeTrees(const CTreeSetting& setting, const CTreeScene& scene,
                                 const std::vector<CRuleTree>& trees)
{
    const CSettingFiles names = files.settingFiles(setting);
    std::vector<CTreeFiles> to;
    if (!settings.treeImagePath.empty())
        to.push_back(names.tree);
    if (!settings.reportDirectory.empty())
        to.push_back(names.reportTree);
    const std::vector<std::string> errors =
        writeTreeFiles(to, scene, trees, settings, settingCamera(setting, settings), settingCaption(setting, settings));
    if (!settings.treeImagePath.empty())
        written("--tree-image", errors.front());
    if (settings.reportDirectory.empty())
        return;
    written("--report", errors.back());
    // Rows are found by setting, not by position: with three split rules, three rows may already
    // stand when the first one's tree is written.
    if (errors.back().empty())
        for (CReportPictures& pictures : reportPictures)
            if (pictures.setting == setting)
                pictures.tree = nameOf(names.reportTree.picture);
}

// A single setting is its own range, so it has nothing to wait for even when the sweep's range is
// asked for.
bool CPictureOutputs::sharedCostRange() const { return settings.costRange == CCostRange::sweep && settings.isSweep(); }

void CPictureOutputs::writeCosts(const CTreeSetting& setting, const CPixelCounts& counts, std::size_t reportRow,
                                 const CCostRangeMaximum& range)
{
    const CSettingFiles names = files.settingFiles(setting);
    const std::vector<std::string> errors =
        writeCostFiles(costFiles(names), counts, settingCaption(setting, settings), settings.costScale, range);
    if (!settings.costImagePrefix.empty())
        written("--cost-image", errors.front());
    // A valid row exists only with a report, so the last error here is the report's.
    if (reportRow < reportPictures.size()) {
        written("--report", errors.back());
        if (errors.back().empty()) {
            reportPictures[reportRow].leafs = nameOf(names.reportCost.leafsPicture);
            reportPictures[reportRow].tests = nameOf(names.reportCost.testsPicture);
        }
    }
}

void CPictureOutputs::costsNotWritten(const CTreeSetting& setting, std::size_t reportRow, const std::string& problem)
{
    const CSettingFiles names = files.settingFiles(setting);
    if (!settings.costImagePrefix.empty())
        written("--cost-image", cannotWrite(names.cost.leafsPicture, problem));
    if (reportRow < reportPictures.size())
        written("--report", cannotWrite(names.reportCost.leafsPicture, problem));
}

void CPictureOutputs::removeEarlierReportFiles(bool plotMissing) const
{
    // A plot or difference not written this time leaves no earlier one in its place.
    const auto writtenNow = [&](const std::string& name) {
        if (plotMissing && name == nameOf(files.reportPlot()))
            return false;
        if (reportDifference.leafs.empty())
            for (const std::string& path : files.reportDifference().paths())
                if (name == nameOf(path))
                    return false;
        return files.isRunReportFileName(name);
    };
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(settings.reportDirectory, ignored)) {
        const std::string name = entry.path().filename().string();
        // Folders and files without a report file's name stay. A failed removal is ignored and
        // leaves the exit status as it is.
        if (entry.is_regular_file(ignored) && isReportFileName(name) && !writtenNow(name))
            std::filesystem::remove(entry.path(), ignored);
    }
}

// The order counts: waiting trees and costs go first, since they enter file names in the rows that
// the page is made from, and the page comes last.
int CPictureOutputs::finish(const std::vector<CSettingResult>& results)
{
    ruleTrees.finish();
    CPixelCounts counts;
    for (const CWaitingCosts& waiting : waitingCosts) {
        const std::string problem = keptCounts->fetch(waiting.kept, counts);
        // By now each traced setting has been included in runMaximum, so the pictures written here
        // share one final range.
        if (problem.empty())
            writeCosts(waiting.setting, counts, waiting.reportRow, runMaximum);
        else
            costsNotWritten(waiting.setting, waiting.reportRow, problem);
    }
    waitingCosts.clear();
    keptCounts.reset();
    // A setting that failed leaves nothing to compare.
    if (!settings.differencePrefix.empty() && !differenceDone)
        written("--diff-image", "a setting failed; no difference written");
    if (settings.reportDirectory.empty())
        return status;

    std::string plotFile;
    std::string plotNote = "A single setting has no plot.";
    if (settings.isSweep()) {
        // A copy of the settings sends the plot to the report's folder and leaves the run's own
        // plot path alone.
        CBatchSettings plotSettings = settings;
        plotSettings.plotPath = files.reportPlot();
        const CPlotResult plot = plotSweep(results, plotSettings);
        for (const std::string& line : plot.gnuplotLines)
            std::cerr << batchPrefix << "--report: " << line << std::endl;
        if (plot.outcome == CPlotOutcome::written) {
            plotFile = nameOf(plotSettings.plotPath);
        } else {
            plotNote = "No plot: " + plot.message + ".";
            // Without gnuplot the page stands on its own, as the table does.
            if (plot.outcome != CPlotOutcome::gnuplotMissing)
                written("--report", plot.message);
            else if (!settings.quiet)
                std::cerr << batchPrefix << "--report: " << plot.message << std::endl;
        }
    }
    // plotFile is empty both for a single setting and for a plot that was not written, so an
    // earlier report's plot goes in either case.
    removeEarlierReportFiles(plotFile.empty());
    const std::string page = reportHtml(reportRun, settings, results, reportPictures, plotFile, plotNote, reportDifference);
    written("--report", writeFileAtomically(files.reportPage(), page.data(), page.size()));
    return status;
}
