#pragma once

#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"

// The three numbers a run may sweep, in the order the table runs them (fence
// outermost): the option that reads them, RayTracer's name for them, the word
// a plot's series uses, and where the settings and a setting keep them.
struct CSweptOption {
    const char* option;  // "--fence"
    const char* name;    // "numFenceElements"
    const char* word;    // "fence"
    std::vector<int> CBatchSettings::*values;
    int CTreeSetting::*value;
};

inline constexpr CSweptOption sweptOptions[] = {
    {"--fence", "numFenceElements", "fence", &CBatchSettings::fenceSizes, &CTreeSetting::fenceSize},
    {"--leaf", "maxNumObjInLeaf", "leaf", &CBatchSettings::leafSizes, &CTreeSetting::leafSize},
    {"--depth", "maxTreeDepth", "depth", &CBatchSettings::depths, &CTreeSetting::depth},
};
