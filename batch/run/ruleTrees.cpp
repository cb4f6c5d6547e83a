/*
 * Collects the trees of settings that differ only in their split rule, then passes each to the
 * writer with its own tree first. The first tree of a group fixes the scene they share. A group
 * ends with the last rule, with a setting of other numbers, or with a call of finish().
 */
#include "batch/run/ruleTrees.h"

#include "batch/options/sceneView.h"
#include "batch/options/sweep.h"
#include "batch/run/settingRenderer.h"
#include "bsp/treeCells.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"

CRuleTrees::CRuleTrees(const CBatchSettings& runSettings, CWriter writer)
    : settings(runSettings), write(std::move(writer))
{
}

void CRuleTrees::add(const CTreeSetting& setting, const CSettingRenderer& tree, const CObject* objects)
{
    // If the last rule's setting failed, its group is still waiting when the next numbers arrive,
    // and is written before the new one starts.
    if (!waiting.empty() && !sameNumbersButRule(setting, waiting[0].setting))
        finish();
    if (waiting.empty()) {
        // What the camera sees of a model is mostly its floor: its picture shows the model's own box.
        CBoundingBox box = tree.sceneBox();
        CTreeView view = settings.treeView;
        if (const CModelMesh* model = modelOfScene(setting.scene); model != nullptr && view == CTreeView::camera) {
            const float* b = model->sceneBox;
            box.xmin = b[0], box.xmax = b[1], box.ymin = b[2], box.ymax = b[3], box.zmin = b[4], box.zmax = b[5];
            view = CTreeView::all;
        }
        scene = treeScene(
            box, [&tree](const CVec3df& direction, float& t) { return tree.eyeRayHit(direction, t); }, objects,
            settingCamera(setting, settings), settings.width, settings.height, view);
        if (view != settings.treeView)
            scene.viewNote = "view: the model's box (--tree-view all: the whole scene, its floor too)";
    }
    // The rules are named once the run has several.
    const std::string rule = settings.splits.size() > 1 ? splitRuleName(setting.split) : "";
    // The cells are taken now, as the tree may be gone when the group is written.
    waiting.push_back({setting, {rule, treeCells(tree.cells())}});
    if (setting.split == settings.splits.back())
        finish();
}

void CRuleTrees::finish()
{
    // With A, B and C waiting, the writer gets A B C, then B A C, then C A B.
    for (std::size_t own = 0; own < waiting.size(); ++own) {
        std::vector<CRuleTree> trees{waiting[own].tree};
        for (std::size_t other = 0; other < waiting.size(); ++other)
            if (other != own)
                trees.push_back(waiting[other].tree);
        write(waiting[own].setting, scene, trees);
    }
    // Emptied, so another finish() writes nothing twice.
    waiting.clear();
    scene = {};
}
