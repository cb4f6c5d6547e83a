#include "batch/run/settingPictures.h"

#include <algorithm>
#include <memory>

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

// A picture's canvas, or why it could not be drawn.
using CDrawn = std::unique_ptr<CCanvas>;

// Keeps the first of several errors.
void keepFirst(std::string& first, const std::string& error)
{
    if (first.empty())
        first = error;
}

const CCostCounter counters[] = {CCostCounter::leafsVisited, CCostCounter::intersectionTests};

// Both counters' pictures and counts, drawn and made once, into each set of files.
std::vector<std::string> writeCountFiles(const std::vector<CCountFiles>& to, const CDrawn (&pictures)[2],
                                         const std::string (&csv)[2])
{
    std::vector<std::string> errors;
    for (const CCountFiles& files : to) {
        std::string error;
        keepFirst(error, writeCanvasFile(files.leafsPicture, files.format, *pictures[0]));
        keepFirst(error, writeText(files.leafsCounts, csv[0]));
        keepFirst(error, writeCanvasFile(files.testsPicture, files.format, *pictures[1]));
        keepFirst(error, writeText(files.testsCounts, csv[1]));
        errors.push_back(error);
    }
    return errors;
}

}  // namespace

std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings)
{
    return settingText(setting, ", ", namesSplitRule(settings)) + ", " + std::to_string(settings.width) + "x" +
           std::to_string(settings.height);
}

CCostRangeMaximum largestCounts(const CPixelCounts& counts)
{
    CCostRangeMaximum largest;
    for (const long long count : counts.leafsVisited)
        largest.leafsVisited = std::max(largest.leafsVisited, count);
    for (const long long count : counts.intersectionTests)
        largest.intersectionTests = std::max(largest.intersectionTests, count);
    return largest;
}

std::vector<std::string> writeCostFiles(const std::vector<CCountFiles>& to, const CPixelCounts& counts,
                                        const std::string& caption, CCountScale scale,
                                        const CCostRangeMaximum& range)
{
    CDrawn pictures[2];
    std::string csv[2];
    for (std::size_t c = 0; c < 2; ++c) {
        const bool leafs = counters[c] == CCostCounter::leafsVisited;
        pictures[c] = costPicture(counts, counters[c], caption, scale, leafs ? range.leafsVisited : range.intersectionTests);
        csv[c] = countsCsv(counterValues(counts, counters[c]), counts.width, counts.height);
    }
    return writeCountFiles(to, pictures, csv);
}

std::vector<std::string> writeDifferenceFiles(const std::vector<CCountFiles>& to, const CPixelCounts& first,
                                              const CPixelCounts& second, const std::string& firstCaption,
                                              const std::string& secondCaption, CCountScale scale)
{
    if (first.width != second.width || first.height != second.height || first.empty() != second.empty()) {
        std::vector<std::string> errors;
        for (const CCountFiles& files : to)
            errors.push_back(cannotWrite(files.leafsPicture, "the two settings' images differ in size"));
        return errors;
    }
    CDrawn pictures[2];
    std::string csv[2];
    for (std::size_t c = 0; c < 2; ++c) {
        pictures[c] = differencePicture(first, second, counters[c], firstCaption, secondCaption, scale);
        csv[c] = differenceCsv(counterValues(first, counters[c]), counterValues(second, counters[c]), second.width,
                               second.height);
    }
    return writeCountFiles(to, pictures, csv);
}

std::vector<std::string> writeTreeFiles(const std::vector<CTreeFiles>& to, const CTreeScene& scene,
                                        const std::vector<CRuleTree>& trees, const CBatchSettings& settings,
                                        const std::string& caption)
{
    const CDrawn picture = treePicture(scene, trees, settings.camera, settings.width, settings.height,
                                       settings.treeView, caption);
    const std::string cells = treeCellsCsv(trees[0].cells);
    std::vector<std::string> errors;
    for (const CTreeFiles& files : to) {
        std::string error = writeCanvasFile(files.picture, files.format, *picture);
        keepFirst(error, writeText(files.cells, cells));
        errors.push_back(error);
    }
    return errors;
}
