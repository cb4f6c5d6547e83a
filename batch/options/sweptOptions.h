#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/sweep.h"
#include "batch/options/treeSetting.h"
#include "scenes/modelScenes.h"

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

// The option's name in a run's texts and the word before a setting's value:
// the count's say what the scenes count ("numFenceElements" and "fence" for
// the fence, "squares" for the random scenes), the others' are fixed.
inline bool isCountOption(const CSweptOption& option) { return option.values == sweptOptions[0].values; }

// Whether every scene of the run is a model, whose count is its own
// triangles, so that the count given on the command line counts nothing.
inline bool onlyModels(const CBatchSettings& settings)
{
    for (const CSceneKind kind : settings.scenes)
        if (!isModelScene(kind))
            return false;
    return !settings.scenes.empty();
}

inline std::string sweptName(const CSweptOption& option, const CBatchSettings& settings)
{
    return isCountOption(option) ? countText(settings, &CSceneCount::name) : std::string(option.name);
}

inline std::string sweptWord(const CSweptOption& option, const CTreeSetting& setting)
{
    return isCountOption(option) ? std::string(sceneCount(setting.scene).word) : std::string(option.word);
}
