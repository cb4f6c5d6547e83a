#pragma once

#include <string>

#include "batch/options/batchSettings.h"
#include "batch/run/settingRun.h"
#include "display/countScale.h"
#include "batch/options/treeView.h"
#include "display/pixelCounts.h"

class CObject;
class CRayTracer;

// The files of one setting's pictures: names, captions, and the writers that
// put them on disk whole or not at all. Each writer returns the first error
// text, or "".

// "f500-l5-d20": a setting in file names, led by the scene's name for another
// scene than the fence and followed by "-sah" for the heuristic's tree.
std::string settingTag(const CTreeSetting& setting);

// "fence 500, leaf 5, depth 20, 300x200": a setting in captions, with the
// scene's name, "(auto)" after a chosen depth, and the split rule once the
// run names a rule.
std::string settingCaption(const CTreeSetting& setting, const CBatchSettings& settings);

// base, or in a sweep base with "-" and the setting's tag inserted before a
// ".png" ending in any case (or appended when there is none).
std::string settingFileName(const std::string& base, const CTreeSetting& setting, const CBatchSettings& settings);

// The largest count per pixel that a cost picture's colours run up to; 0 for
// each picture's own.
struct CCostRangeMaximum {
    long long leafsVisited = 0;
    long long intersectionTests = 0;
};

// prefix-leafs.png, prefix-tests.png, prefix-leafs.csv and prefix-tests.csv.
std::string writeCostFiles(const std::string& prefix, const CPixelCounts& counts, const std::string& caption,
                           CCountScale scale, const CCostRangeMaximum& range = {});

// The same four names under prefix for second minus first.
std::string writeDifferenceFiles(const std::string& prefix, const CPixelCounts& first, const CPixelCounts& second,
                                 const std::string& firstCaption, const std::string& secondCaption,
                                 CCountScale scale);

// The tree picture at path from the settings' camera, and its cells at treeCellsPath(path).
std::string writeTreeFiles(const std::string& path, CRayTracer& tracer, const CObject* objects,
                           const CBatchSettings& settings, const std::string& caption);

// path with a ".png" ending (in any case) replaced by "-cells.csv", or with it appended.
std::string treeCellsPath(const std::string& path);
