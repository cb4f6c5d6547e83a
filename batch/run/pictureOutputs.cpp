#include "batch/options/programName.h"
#include "batch/run/pictureOutputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>
#include <unordered_set>

#include "app/atomicFile.h"
#include "app/outputTarget.h"
#include "batch/options/commandLine.h"
#include "batch/report/plot.h"
#include "app/pngWriter.h"
#include "batch/run/settingPictures.h"
#include "app/quotedText.h"

namespace {

// The date and time now, in UTC.
std::string utcNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts {};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &parts);
    return text;
}

}  // namespace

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
    reportRun.machineThreads = int(std::thread::hardware_concurrency());
}

std::string CPictureOutputs::prepare()
{
    if (settings.reportDirectory.empty())
        return {};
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
    if (error.empty())
        return;
    std::cerr << batchPrefix << option << ": " << error << std::endl;
    status = 1;
}

CLastFrameVisitor CPictureOutputs::visitor(const CTreeSetting& setting, const CObject* fence)
{
    if (!settings.needsPixelCounts() && settings.treeImagePath.empty())
        return nullptr;
    return [this, setting, fence](CRayTracer& tracer, const CRendering& frame) {
        writeSetting(setting, fence, tracer, frame);
    };
}

void CPictureOutputs::writeSetting(const CTreeSetting& setting, const CObject* fence, CRayTracer& tracer,
                                   const CRendering& frame)
{
    const std::string caption = settingCaption(setting, settings);
    const CSettingFiles names = files.settingFiles(setting);
    if (!settings.differencePrefix.empty()) {
        if (firstCounts.empty() && firstCaption.empty()) {
            firstCounts = frame.counts;
            firstCaption = caption;
        } else {
            written("--diff-image", writeDifferenceFiles(files.difference(), firstCounts, frame.counts, firstCaption,
                                                         caption, settings.costScale));
            differenceDone = true;
            // The report shows the difference too, from its own copy beside the page.
            if (!settings.reportDirectory.empty()) {
                const CCountFiles copy = files.reportDifference();
                const std::string error =
                    writeDifferenceFiles(copy, firstCounts, frame.counts, firstCaption, caption, settings.costScale);
                written("--report", error);
                if (error.empty())
                    reportDifference = {nameOf(copy.leafsPicture), nameOf(copy.testsPicture)};
            }
        }
    }
    if (!settings.reportDirectory.empty()) {
        // The page links to each file by its name beside it.
        CReportPictures pictures;
        pictures.setting = setting;
        if (!frame.counts.empty()) {
            pictures.mostLeafVisits =
                *std::max_element(frame.counts.leafsVisited.begin(), frame.counts.leafsVisited.end());
            pictures.mostTests =
                *std::max_element(frame.counts.intersectionTests.begin(), frame.counts.intersectionTests.end());
        }
        const std::string imageError = writePng(names.reportImage, frame.image);
        written("--report", imageError);
        if (imageError.empty())
            pictures.image = nameOf(names.reportImage);
        reportPictures.push_back(pictures);
    }
    if (!settings.treeImagePath.empty() || !settings.reportDirectory.empty())
        ruleTrees.add(setting, tracer, fence);
    const std::size_t reportRow = settings.reportDirectory.empty() ? std::size_t(-1) : reportPictures.size() - 1;
    if (settings.costImagePrefix.empty() && settings.reportDirectory.empty())
        return;
    if (!sharedCostRange()) {
        writeCosts(setting, caption, frame.counts, reportRow, {});
        return;
    }
    for (const long long count : frame.counts.leafsVisited)
        runMaximum.leafsVisited = std::max(runMaximum.leafsVisited, count);
    for (const long long count : frame.counts.intersectionTests)
        runMaximum.intersectionTests = std::max(runMaximum.intersectionTests, count);
    waitingCosts.push_back({setting, caption, frame.counts, reportRow});
}

void CPictureOutputs::writeTrees(const CTreeSetting& setting, const CTreeScene& scene,
                                 const std::vector<CRuleTree>& trees)
{
    const std::string caption = settingCaption(setting, settings);
    const CSettingFiles names = files.settingFiles(setting);
    if (!settings.treeImagePath.empty())
        written("--tree-image", writeTreeFiles(names.tree, scene, trees, settings, caption));
    if (settings.reportDirectory.empty())
        return;
    const std::string error = writeTreeFiles(names.reportTree, scene, trees, settings, caption);
    written("--report", error);
    if (error.empty())
        for (CReportPictures& pictures : reportPictures)
            if (pictures.setting == setting)
                pictures.tree = nameOf(names.reportTree.picture);
}

bool CPictureOutputs::sharedCostRange() const { return settings.costRange == CCostRange::sweep && settings.isSweep(); }

void CPictureOutputs::writeCosts(const CTreeSetting& setting, const std::string& caption, const CPixelCounts& counts,
                                 std::size_t reportRow, const CCostRangeMaximum& range)
{
    const CSettingFiles names = files.settingFiles(setting);
    if (!settings.costImagePrefix.empty())
        written("--cost-image", writeCostFiles(names.cost, counts, caption, settings.costScale, range));
    if (reportRow < reportPictures.size()) {
        const std::string costError = writeCostFiles(names.reportCost, counts, caption, settings.costScale, range);
        written("--report", costError);
        if (costError.empty()) {
            reportPictures[reportRow].leafs = nameOf(names.reportCost.leafsPicture);
            reportPictures[reportRow].tests = nameOf(names.reportCost.testsPicture);
        }
    }
}

void CPictureOutputs::removeEarlierReportFiles(bool plotMissing) const
{
    std::unordered_set<std::string> kept;
    files.forEach([&](const std::string&, const std::string& path, bool inReportFolder) {
        if (inReportFolder)
            kept.insert(nameOf(path));
    });
    // A plot or difference not written this time leaves no earlier one in its place.
    if (plotMissing)
        kept.erase(nameOf(files.reportPlot()));
    if (reportDifference.leafs.empty())
        for (const std::string& path : files.reportDifference().paths())
            kept.erase(nameOf(path));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(settings.reportDirectory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ignored) && isReportFileName(name) && kept.count(name) == 0)
            std::filesystem::remove(entry.path(), ignored);
    }
}

int CPictureOutputs::finish(const std::vector<CSettingResult>& results)
{
    ruleTrees.finish();
    for (const CWaitingCosts& waiting : waitingCosts)
        writeCosts(waiting.setting, waiting.caption, waiting.counts, waiting.reportRow, runMaximum);
    waitingCosts.clear();
    // A setting that failed leaves nothing to compare.
    if (!settings.differencePrefix.empty() && !differenceDone)
        written("--diff-image", "a setting failed; no difference written");
    if (settings.reportDirectory.empty())
        return status;

    std::string plotFile;
    std::string plotNote = "A single setting has no plot.";
    if (settings.isSweep()) {
        CBatchSettings plotSettings = settings;
        plotSettings.plotPath = files.reportPlot();
        const CPlotResult plot = plotSweep(results, plotSettings);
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
    removeEarlierReportFiles(plotFile.empty());
    const std::string page = reportHtml(reportRun, settings, results, reportPictures, plotFile, plotNote, reportDifference);
    written("--report", writeFileAtomically(files.reportPage(), page.data(), page.size()));
    return status;
}
