#include "batch/options/programName.h"
#include "batch/run/pictureOutputs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>

#include "app/atomicFile.h"
#include "batch/report/plot.h"
#include "app/pngWriter.h"
#include "batch/run/settingPictures.h"
#include "app/quotedText.h"

namespace {

// The report's files beside its page.
std::string reportPath(const CBatchSettings& settings, const std::string& name)
{
    return settings.reportDirectory + "/" + name;
}

}  // namespace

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
    if (!settings.treeImagePath.empty())
        written("--tree-image", writeTreeFiles(settingFileName(settings.treeImagePath, setting, settings), tracer,
                                               fence, settings, caption));
    if (!settings.differencePrefix.empty()) {
        if (firstCounts.empty() && firstCaption.empty()) {
            firstCounts = frame.counts;
            firstCaption = caption;
        } else {
            written("--diff-image", writeDifferenceFiles(settings.differencePrefix, firstCounts, frame.counts,
                                                         firstCaption, caption, settings.costScale));
            differenceDone = true;
            // The report shows the difference too, from its own copy beside the page.
            if (!settings.reportDirectory.empty()) {
                const std::string error = writeDifferenceFiles(reportPath(settings, "difference"), firstCounts,
                                                               frame.counts, firstCaption, caption, settings.costScale);
                written("--report", error);
                if (error.empty())
                    reportDifference = "difference";
            }
        }
    }
    if (!settings.reportDirectory.empty()) {
        const std::string tag = settingTag(setting);
        CReportPictures pictures;
        pictures.setting = setting;
        const std::string imageError = writePng(reportPath(settings, tag + "-image.png"), frame.image);
        written("--report", imageError);
        if (imageError.empty())
            pictures.image = tag + "-image.png";
        const std::string treeError =
            writeTreeFiles(reportPath(settings, tag + "-tree.png"), tracer, fence, settings, caption);
        written("--report", treeError);
        if (treeError.empty())
            pictures.tree = tag + "-tree.png";
        reportPictures.push_back(pictures);
    }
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

bool CPictureOutputs::sharedCostRange() const { return settings.costRange == CCostRange::sweep && settings.isSweep(); }

void CPictureOutputs::writeCosts(const CTreeSetting& setting, const std::string& caption, const CPixelCounts& counts,
                                 std::size_t reportRow, const CCostRangeMaximum& range)
{
    if (!settings.costImagePrefix.empty())
        written("--cost-image", writeCostFiles(settingFileName(settings.costImagePrefix, setting, settings), counts,
                                               caption, settings.costScale, range));
    if (reportRow < reportPictures.size()) {
        const std::string tag = settingTag(setting);
        const std::string costError =
            writeCostFiles(reportPath(settings, tag), counts, caption, settings.costScale, range);
        written("--report", costError);
        if (costError.empty()) {
            reportPictures[reportRow].leafs = tag + "-leafs.png";
            reportPictures[reportRow].tests = tag + "-tests.png";
        }
    }
}

int CPictureOutputs::finish(const std::vector<CSettingResult>& results)
{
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
        plotSettings.plotPath = reportPath(settings, "plot.png");
        const CPlotResult plot = plotSweep(results, plotSettings);
        if (plot.outcome == CPlotOutcome::written) {
            plotFile = "plot.png";
        } else {
            plotNote = "No plot: " + plot.message + ".";
            // Without gnuplot the page stands on its own, as the table does.
            if (plot.outcome == CPlotOutcome::gnuplotMissing)
                std::cerr << batchPrefix << "--report: " << plot.message << std::endl;
            else
                written("--report", plot.message);
        }
    }
    const std::string page = reportHtml(settings, results, reportPictures, plotFile, plotNote, reportDifference);
    written("--report", writeFileAtomically(reportPath(settings, "index.html"), page.data(), page.size()));
    return status;
}
