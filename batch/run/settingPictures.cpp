#include "batch/run/settingPictures.h"

#include "app/atomicFile.h"
#include "batch/files/imageFile.h"
#include "batch/options/sweep.h"
#include "batch/pictures/costPicture.h"
#include "batch/pictures/countsCsv.h"
#include "batch/pictures/treePicture.h"

namespace {

std::string writeText(const std::string& path, const std::string& text)
{
    return writeFileAtomically(path, text.data(), text.size());
}

// Draws with draw() and writes the picture; a picture that cannot be drawn is
// reported against its file.
template <typename Draw>
std::string writePicture(const std::string& path, CImageFormat format, Draw draw)
{
    const std::unique_ptr<CCanvas> canvas = draw();
    return writeCanvasFile(path, format, *canvas);
}

// Keeps the first of several errors.
void keepFirst(std::string& first, const std::string& error)
{
    if (first.empty())
        first = error;
}

const CCostCounter counters[] = {CCostCounter::leafsVisited, CCostCounter::intersectionTests};

}  // namespace

std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings)
{
    // The rule is named once a run names one other than the midpoint.
    const bool rules = settings.splits != std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint};
    return std::string(sceneKindName(setting.scene)) + " " + std::to_string(setting.fenceSize) + ", leaf " +
           std::to_string(setting.leafSize) + ", depth " + std::to_string(setting.depth) +
           (setting.automaticDepth ? " (auto)" : "") + (rules ? std::string(", ") + splitRuleName(setting.split) : "") +
           ", " + std::to_string(settings.width) + "x" + std::to_string(settings.height);
}

std::string writeCostFiles(const CCountFiles& files, const CPixelCounts& counts, const std::string& caption,
                           CCountScale scale, const CCostRangeMaximum& range)
{
    std::string error;
    for (const CCostCounter counter : counters) {
        const bool leafs = counter == CCostCounter::leafsVisited;
        const long long maximum = leafs ? range.leafsVisited : range.intersectionTests;
        keepFirst(error, writePicture(leafs ? files.leafsPicture : files.testsPicture, files.format,
                                      [&] { return costPicture(counts, counter, caption, scale, maximum); }));
        keepFirst(error, writeText(leafs ? files.leafsCounts : files.testsCounts,
                                   countsCsv(counterValues(counts, counter), counts.width, counts.height)));
    }
    return error;
}

std::string writeDifferenceFiles(const CCountFiles& files, const CPixelCounts& first, const CPixelCounts& second,
                                 const std::string& firstCaption, const std::string& secondCaption,
                                 CCountScale scale)
{
    if (first.width != second.width || first.height != second.height || first.empty() != second.empty())
        return cannotWrite(files.leafsPicture, "the two settings' images differ in size");
    std::string error;
    for (const CCostCounter counter : counters) {
        const bool leafs = counter == CCostCounter::leafsVisited;
        keepFirst(error, writePicture(leafs ? files.leafsPicture : files.testsPicture, files.format, [&] {
                      return differencePicture(first, second, counter, firstCaption, secondCaption, scale);
                  }));
        keepFirst(error, writeText(leafs ? files.leafsCounts : files.testsCounts,
                                   differenceCsv(counterValues(first, counter), counterValues(second, counter),
                                                 second.width, second.height)));
    }
    return error;
}

std::string writeTreeFiles(const CTreeFiles& files, const CTreeScene& scene, const std::vector<CRuleTree>& trees,
                           const CBatchSettings& settings, const std::string& caption)
{
    std::string error = writePicture(files.picture, files.format, [&] {
        return treePicture(scene, trees, settings.camera, settings.width, settings.height, settings.treeView,
                           caption);
    });
    keepFirst(error, writeText(files.cells, treeCellsCsv(trees[0].cells)));
    return error;
}
