#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/pictures/treePicture.h"
#include "batch/run/settingRun.h"
#include "display/costMap.h"
#include "display/countScale.h"
#include "batch/options/treeView.h"
#include "batch/run/runOutputs.h"
#include "display/pixelCounts.h"

// The files of one setting's pictures: names, captions, and the writers that
// put them on disk whole or not at all. Each writer returns the first error
// text, or "".

// "fence 500, leaf 5, depth 20, 300x200": a setting in captions, with the
// scene's name, "(auto)" after a chosen depth, and the split rule once the
// run names a rule.
std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings);

// The largest count per pixel that a cost picture's colours run up to; 0 for
// each picture's own.
struct CCostRangeMaximum {
    long long leafsVisited = 0;
    long long intersectionTests = 0;
    long long nanoseconds = 0;  // of the time per pixel

    long long of(CCostCounter counter) const
    {
        return counter == CCostCounter::leafsVisited        ? leafsVisited
               : counter == CCostCounter::intersectionTests ? intersectionTests
                                                            : nanoseconds;
    }
    // The largest of each of the two, kept as the larger.
    void include(const CCostRangeMaximum& other)
    {
        leafsVisited = std::max(leafsVisited, other.leafsVisited);
        intersectionTests = std::max(intersectionTests, other.intersectionTests);
        nanoseconds = std::max(nanoseconds, other.nanoseconds);
    }
};

// The largest counts of a frame.
CCostRangeMaximum largestCounts(const CPixelCounts& counts);

// Each writer draws its pictures once and writes them, with their counts or
// cells, to every set of files it is given, in that set's format. It returns
// one error text per set: the first of that set's files to fail, or "".

// The cost pictures and counts of a frame.
std::vector<std::string> writeCostFiles(const std::vector<CCountFiles>& to, const CPixelCounts& counts,
                                        const std::string& caption, CCountScale scale,
                                        const CCostRangeMaximum& range = {});

// The same for second minus first.
std::vector<std::string> writeDifferenceFiles(const std::vector<CCountFiles>& to, const CPixelCounts& first,
                                              const CPixelCounts& second, const std::string& firstCaption,
                                              const std::string& secondCaption, CCountScale scale);

// The tree picture of trees from the settings' camera, and the first tree's cells.
std::vector<std::string> writeTreeFiles(const std::vector<CTreeFiles>& to, const CTreeScene& scene,
                                        const std::vector<CRuleTree>& trees, const CBatchSettings& settings,
                                        const CCamera& camera, const std::string& caption);
