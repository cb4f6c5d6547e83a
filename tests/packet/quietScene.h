#pragma once

#include <memory>
#include <ostream>

#include "support/quietBuild.h"
#include "scenes/fence.h"
#include "scenes/tracedScene.h"
#include "bsp/treeBuild.h"

// A scene and its tree for the identity tables: which scene, how many objects,
// and the rule that cuts its tree.
struct CSceneCase {
    CSceneKind kind = CSceneKind::fence;
    CSplitRule rule;
};

// The surface area heuristic with the given costs.
inline CSplitRule sahRule(double traversal = 1.0, double intersection = 80.0, double emptyBonus = 0.5)
{
    CSplitRule rule;
    rule.kind = CSplitRule::CKind::sah;
    rule.costs = {traversal, intersection, emptyBonus};
    return rule;
}

inline std::ostream& operator<<(std::ostream& out, const CSceneCase& c)
{
    out << sceneKindName(c.kind);
    if (c.rule.kind == CSplitRule::CKind::sah)
        out << " sah " << c.rule.costs.traversal << "," << c.rule.costs.intersection << "," << c.rule.costs.emptyBonus;
    return out;
}

// The chain of objects of a scene of count objects (seed 1), without a tree.
inline CObject* sceneChain(CSceneKind kind, int count)
{
    CSceneChoice choice;
    choice.kind = kind;
    choice.count = count;
    return buildSceneChain(choice);
}

// The settings of a tree build from an identity table's row.
inline CTreeBuild treeBuild(int leaf, int depth, CSplitRule::CKind rule, int threads = 1)
{
    CTreeBuild build;
    build.maxNumObjInLeaf = leaf;
    build.maxTreeDepth = depth;
    build.split.kind = rule;
    build.threads = threads;
    return build;
}

// The scene of count objects (seed 1) built without its tree messages on
// standard output.
inline std::unique_ptr<CTracedScene> quietScene(const CSceneCase& c, int count, int leaf, int depth)
{
    CSceneChoice choice;
    choice.kind = c.kind;
    choice.count = count;
    return quietly([&] { return std::make_unique<CTracedScene>(choice, leaf, depth, c.rule); });
}
