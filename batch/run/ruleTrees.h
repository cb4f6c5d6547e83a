#pragma once

#include <functional>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"
#include "batch/pictures/treePicture.h"

class CObject;
class CSettingRenderer;

// The trees of one scene and numbers under each split rule of the run, held
// until every rule's tree has come (the rule is the sweep's innermost
// option), so that each setting's tree picture shows its own tree and then
// the other rules'. A run of one rule passes each tree on at once.
class CRuleTrees {
public:
    // Writes a setting's tree picture of trees, its own first, and its cells.
    using CWriter = std::function<void(const CTreeSetting& setting, const CTreeScene& scene,
                                       const std::vector<CRuleTree>& trees)>;

    CRuleTrees(const CBatchSettings& runSettings, CWriter writer);

    // A setting's tree over objects, while it stands.
    void add(const CTreeSetting& setting, const CSettingRenderer& tree, const CObject* objects);

    // Passes on the trees that still wait: those whose scene and numbers
    // lost a later rule's tree to a failure.
    void finish();

private:
    struct CWaiting {
        CTreeSetting setting;
        CRuleTree tree;
    };
    const CBatchSettings& settings;
    CWriter write;
    std::vector<CWaiting> waiting;
    CTreeScene scene;  // of the waiting trees, which share it
};
