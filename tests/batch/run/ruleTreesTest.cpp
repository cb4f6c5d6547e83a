#include "batch/run/ruleTrees.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/fence.h"
#include "batch/run/settingRenderer.h"
#include "bsp/treeCells.h"
#include "support/quietBuild.h"

namespace {

using CKind = CSplitRule::CKind;

// What the writer was given for one setting: the setting's rule, and each
// tree's rule and cell count in the order given.
struct CWritten {
    CKind rule;
    std::vector<std::pair<std::string, std::size_t>> trees;

    bool operator==(const CWritten& other) const { return rule == other.rule && trees == other.trees; }
};

// A fence of five panels with a tree of the leaf size and depth over it.
class CFenceTree {
public:
    CFenceTree(int leaf, int depth) : head(buildFence(5))
    {
        CTreeBuild build;
        build.maxNumObjInLeaf = leaf;
        build.maxTreeDepth = depth;
        tree = quietly([&] { return std::make_unique<CSettingRenderer>(head, 0, nullptr, build, startCamera(), false); });
    }
    ~CFenceTree()
    {
        tree.reset();
        freeFence(head);
    }

    CObject* const head;
    std::unique_ptr<CSettingRenderer> tree;
};

// The trees of a scene and numbers wait for the run's last rule; each setting
// is then written with its own tree first. A tree whose scene and numbers
// lost a later rule is written when the next scene and numbers come, or at
// the end.
TEST(RuleTreesTest, EachSettingGetsItsOwnTreeFirstOnceEveryRuleHasCome)
{
    CBatchSettings settings;
    settings.width = 20;
    settings.height = 10;
    settings.splits = {CKind::sah, CKind::midpoint};
    std::vector<CWritten> written;
    CRuleTrees trees(settings, [&](const CTreeSetting& setting, const CTreeScene& scene,
                                   const std::vector<CRuleTree>& given) {
        EXPECT_FALSE(scene.objects.empty());
        CWritten w{setting.split, {}};
        for (const CRuleTree& tree : given)
            w.trees.emplace_back(tree.rule, tree.cells.size());
        written.push_back(w);
    });
    // Two trees of one scene that differ, standing in for the two rules'.
    const CFenceTree coarse(5, 2), fine(1, 6);
    const std::size_t coarseCells = treeCells(coarse.tree->cells()).size();
    const std::size_t fineCells = treeCells(fine.tree->cells()).size();
    ASSERT_NE(coarseCells, fineCells);

    trees.add({5, 5, 2, false, CSceneKind::fence, CKind::sah}, *coarse.tree, coarse.head);
    EXPECT_TRUE(written.empty()) << "the midpoint rule's tree is still to come";
    trees.add({5, 5, 2, false, CSceneKind::fence, CKind::midpoint}, *fine.tree, fine.head);
    EXPECT_EQ(written, (std::vector<CWritten>{{CKind::sah, {{"sah", coarseCells}, {"midpoint", fineCells}}},
                                              {CKind::midpoint, {{"midpoint", fineCells}, {"sah", coarseCells}}}}));

    // The midpoint tree of leaf 1 failed: the next numbers' tree sends it on alone.
    written.clear();
    trees.add({5, 1, 6, false, CSceneKind::fence, CKind::sah}, *fine.tree, fine.head);
    trees.add({5, 5, 6, false, CSceneKind::fence, CKind::sah}, *coarse.tree, coarse.head);
    EXPECT_EQ(written, (std::vector<CWritten>{{CKind::sah, {{"sah", fineCells}}}}));
    // And the last one's at the end.
    trees.finish();
    EXPECT_EQ(written.size(), 2u);
    trees.finish();
    EXPECT_EQ(written.size(), 2u) << "nothing is written twice";
}

// A run of one rule writes each tree at once and names no rule.
TEST(RuleTreesTest, OneRuleWritesEachTreeAtOnceUnnamed)
{
    CBatchSettings settings;
    std::vector<CWritten> written;
    CRuleTrees trees(settings, [&](const CTreeSetting& setting, const CTreeScene&, const std::vector<CRuleTree>& given) {
        written.push_back({setting.split, {{given.at(0).rule, given.size()}}});
    });
    const CFenceTree scene(2, 4);
    trees.add({5, 2, 4}, *scene.tree, scene.head);
    EXPECT_EQ(written, (std::vector<CWritten>{{CKind::midpoint, {{"", 1}}}}));
}

}  // namespace
