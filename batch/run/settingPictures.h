#pragma once

#include <string>

#include "batch/options/batchSettings.h"
#include "batch/pictures/treePicture.h"
#include "batch/run/settingRun.h"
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
};

// The cost pictures and counts of a frame into files.
std::string writeCostFiles(const CCountFiles& files, const CPixelCounts& counts, const std::string& caption,
                           CCountScale scale, const CCostRangeMaximum& range = {});

// The same files for second minus first.
std::string writeDifferenceFiles(const CCountFiles& files, const CPixelCounts& first, const CPixelCounts& second,
                                 const std::string& firstCaption, const std::string& secondCaption,
                                 CCountScale scale);

// The tree picture of trees from the settings' camera, and the first tree's cells.
std::string writeTreeFiles(const CTreeFiles& files, const CTreeScene& scene, const std::vector<CRuleTree>& trees,
                           const CBatchSettings& settings, const std::string& caption);
