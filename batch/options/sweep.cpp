/*
 * Expands the command line's lists into the settings a run works through, and turns each setting
 * into the rule and scene it is built with and the text that names it. sweepSettings settles the
 * defaults once, and records in leafByRule and automaticDepth that a number was chosen rather than
 * given. sameNumbersButRule needs those flags to pair settings across rules, and settingText marks
 * a chosen depth by the second.
 */
#include "batch/options/sweep.h"

#include <algorithm>

#include "bsp/automaticDepth.h"
#include "scenes/modelMesh.h"

std::vector<int> modelCounts(CSceneKind scene, const std::vector<int>& counts)
{
    // A model has one count whatever was asked for, so three fence sizes still give it a single
    // pass of the sweep's count loop.
    if (const CModelMesh* model = modelOfScene(scene))
        return {int(model->triangleCount())};
    return counts;
}

std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings)
{
    std::vector<CTreeSetting> all;
    all.reserve(settings.settingCount());
    for (const CSceneKind scene : settings.scenes)
        for (const int fenceSize : modelCounts(scene, settings.fenceSizes))
            for (const int leafSize : settings.leafSizes)
                for (const int depth : settings.depths)
                    for (const CSplitRule::CKind split : settings.splits) {
                        // sah's own defaults, where the command line gave no numbers: the
                        // textbook build's leaf of one object and automatic depth.
                        const bool sah = split == CSplitRule::CKind::sah;
                        const bool leafByRule = sah && !settings.leafGiven;
                        // With sah and no --depth, a fence of 500 gets automaticTreeDepth(501).
                        // The sum is made in long long, so that a count at the top of the int
                        // range does not overflow.
                        const bool automatic = settings.automaticDepth || (sah && !settings.depthGiven);
                        // The scene's objects and the floor.
                        const int chosen = automatic ? automaticTreeDepth(fenceSize + 1LL) : depth;
                        all.push_back({fenceSize, leafByRule ? sahDefaultLeafSize : leafSize, chosen, automatic,
                                       scene, split, leafByRule});
                    }
    return all;
}

CSplitRule splitRule(const CTreeSetting& setting, const CBatchSettings& settings)
{
    CSplitRule rule;
    rule.kind = setting.split;
    rule.costs = settings.sahCosts;
    return rule;
}

CSceneChoice sceneChoice(const CTreeSetting& setting, const CBatchSettings& settings)
{
    CSceneChoice choice;
    choice.kind = setting.scene;
    choice.count = setting.fenceSize;
    choice.seed = settings.seed;
    return choice;
}

// A number chosen by default matches any other: midpoint with leaf 5 pairs with sah whose leaf 1
// came by rule. The relation is therefore not transitive, as leaf 5 and leaf 10 can both pair with
// that setting but not with each other, so it cannot serve as a key for grouping.
bool sameNumbersButRule(const CTreeSetting& a, const CTreeSetting& b)
{
    // A depth chosen from the object count is the same for any rule of one scene and count.
    return a.scene == b.scene && a.fenceSize == b.fenceSize &&
           (a.leafSize == b.leafSize || a.leafByRule || b.leafByRule) &&
           (a.depth == b.depth || a.automaticDepth || b.automaticDepth);
}

const char* splitRuleName(CSplitRule::CKind kind) { return kind == CSplitRule::CKind::sah ? "sah" : "midpoint"; }

bool namesSplitRule(const CBatchSettings& settings)
{
    // The whole list is compared, so false needs exactly one entry, the midpoint.
    return settings.splits != std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint};
}

std::string countText(const CBatchSettings& settings, const char* CSceneCount::*text)
{
    // Keeps the order in which the scenes first bring each word; a run without scenes gives an
    // empty text.
    std::vector<std::string> distinct;
    for (const CSceneKind scene : settings.scenes) {
        const std::string word = sceneCount(scene).*text;
        if (std::find(distinct.begin(), distinct.end(), word) == distinct.end())
            distinct.push_back(word);
    }
    std::string joined;
    for (const std::string& word : distinct)
        joined += (joined.empty() ? "" : " or ") + word;
    return joined;
}

std::string settingText(const CTreeSetting& setting, const std::string& separator, bool withRule)
{
    return std::string(sceneKindName(setting.scene)) + " " + std::to_string(setting.fenceSize) + separator + "leaf " +
           std::to_string(setting.leafSize) + separator + "depth " + std::to_string(setting.depth) +
           (setting.automaticDepth ? " (auto)" : "") + (withRule ? separator + splitRuleName(setting.split) : "");
}

std::string settingLabel(const CTreeSetting& setting, const CBatchSettings& settings)
{
    return settingText(setting, " ", namesSplitRule(settings));
}
