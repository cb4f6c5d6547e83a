#include "batch/options/sweep.h"

#include "bsp/automaticDepth.h"
#include "scenes/modelMesh.h"

std::vector<int> modelCounts(CSceneKind scene, const std::vector<int>& counts)
{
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
                        // The scene's objects and the floor.
                        const int chosen = settings.automaticDepth ? automaticTreeDepth(fenceSize + 1LL) : depth;
                        all.push_back({fenceSize, leafSize, chosen, settings.automaticDepth, scene, split});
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

const char* splitRuleName(CSplitRule::CKind kind) { return kind == CSplitRule::CKind::sah ? "sah" : "midpoint"; }

bool namesSplitRule(const CBatchSettings& settings)
{
    return settings.splits != std::vector<CSplitRule::CKind>{CSplitRule::CKind::midpoint};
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
