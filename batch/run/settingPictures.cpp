#include "batch/run/settingPictures.h"

#include "app/atomicFile.h"
#include "batch/files/imageFile.h"
#include "batch/options/sweep.h"
#include "batch/pictures/costPicture.h"
#include "batch/pictures/countsCsv.h"
#include "batch/pictures/treePicture.h"
#include "bsp/treeCells.h"
#include "tracer/rayTracer.h"

namespace {

// A ".png" ending in any case, as the image option reads it; its four
// characters are where a setting's tag goes.
bool endsWithPng(const std::string& path) { return imageFormatOf(path) == CImageFormat::png; }

std::string writeText(const std::string& path, const std::string& text)
{
    return writeFileAtomically(path, text.data(), text.size());
}

// Draws with draw() and writes the picture; a picture that cannot be drawn is
// reported against its file.
template <typename Draw>
std::string writePicture(const std::string& path, Draw draw)
{
    const std::unique_ptr<CCanvas> canvas = draw();
    const std::string problem = canvas->problem();
    if (!problem.empty())
        return cannotWrite(path, problem);
    return writeCanvasPng(path, *canvas);
}

// Keeps the first of several errors.
void keepFirst(std::string& first, const std::string& error)
{
    if (first.empty())
        first = error;
}

const CCostCounter counters[] = {CCostCounter::leafsVisited, CCostCounter::intersectionTests};

}  // namespace

std::string settingTag(const CTreeSetting& setting)
{
    const std::string scene = setting.scene == CSceneKind::fence ? "" : std::string(sceneKindName(setting.scene)) + "-";
    return scene + "f" + std::to_string(setting.fenceSize) + "-l" + std::to_string(setting.leafSize) + "-d" +
           std::to_string(setting.depth) + (setting.split == CSplitRule::CKind::sah ? "-sah" : "");
}

std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings)
{
    // The rule is named once a run names one other than the midpoint.
    const bool rules = settings.splits != std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint};
    return std::string(sceneKindName(setting.scene)) + " " + std::to_string(setting.fenceSize) + ", leaf " +
           std::to_string(setting.leafSize) + ", depth " + std::to_string(setting.depth) +
           (setting.automaticDepth ? " (auto)" : "") + (rules ? std::string(", ") + splitRuleName(setting.split) : "") +
           ", " + std::to_string(settings.width) + "x" + std::to_string(settings.height);
}

std::string settingFileName(const std::string& base, const CTreeSetting& setting, const CBatchSettings& settings)
{
    if (!settings.isSweep())
        return base;
    if (endsWithPng(base))
        return base.substr(0, base.size() - 4) + "-" + settingTag(setting) + base.substr(base.size() - 4);
    return base + "-" + settingTag(setting);
}

std::string treeCellsPath(const std::string& path)
{
    return (endsWithPng(path) ? path.substr(0, path.size() - 4) : path) + "-cells.csv";
}

std::string writeCostFiles(const std::string& prefix, const CPixelCounts& counts, const std::string& caption,
                           CCountScale scale, const CCostRangeMaximum& range)
{
    std::string error;
    for (const CCostCounter counter : counters) {
        const std::string base = prefix + "-" + counterFileWord(counter);
        const long long maximum =
            counter == CCostCounter::leafsVisited ? range.leafsVisited : range.intersectionTests;
        keepFirst(error,
                  writePicture(base + ".png", [&] { return costPicture(counts, counter, caption, scale, maximum); }));
        keepFirst(error, writeText(base + ".csv", countsCsv(counterValues(counts, counter), counts.width,
                                                          counts.height)));
    }
    return error;
}

std::string writeDifferenceFiles(const std::string& prefix, const CPixelCounts& first, const CPixelCounts& second,
                                 const std::string& firstCaption, const std::string& secondCaption,
                                 CCountScale scale)
{
    if (first.width != second.width || first.height != second.height || first.empty() != second.empty())
        return cannotWrite(prefix + "-leafs.png", "the two settings' images differ in size");
    std::string error;
    for (const CCostCounter counter : counters) {
        const std::string base = prefix + "-" + counterFileWord(counter);
        keepFirst(error, writePicture(base + ".png", [&] {
                      return differencePicture(first, second, counter, firstCaption, secondCaption, scale);
                  }));
        keepFirst(error, writeText(base + ".csv", differenceCsv(counterValues(first, counter),
                                                              counterValues(second, counter), second.width,
                                                              second.height)));
    }
    return error;
}

std::string writeTreeFiles(const std::string& path, CRayTracer& tracer, const CObject* objects,
                           const CBatchSettings& settings, const std::string& caption)
{
    const std::vector<CTreePanel> trees{{"", treeCells(tracer.root)}};
    const std::vector<CTreeCell>& cells = trees[0].cells;
    std::string error = writePicture(path, [&] {
        return treePicture(tracer, trees, objects, settings.camera, settings.width, settings.height, settings.treeView,
                           caption);
    });
    keepFirst(error, writeText(treeCellsPath(path), treeCellsCsv(cells)));
    return error;
}
