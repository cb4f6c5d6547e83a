#pragma once

#include "bsp/objectList.h"
#include "geometry/boundingBox.h"

// What a split plane costs under the surface area heuristic: the work of one
// traversal step and of one ray-object test, and the share of the test cost
// taken off when one side of the plane holds nothing.
struct CSahCosts {
    double traversal = 1.0;
    double intersection = 80.0;
    double emptyBonus = 0.5;
};

// How a node that may be split chooses its plane: at the midpoint of its
// longest axis (always splitting), or by the surface area heuristic (which may
// keep the node a leaf).
struct CSplitRule {
    enum class CKind { midpoint, sah };
    CKind kind = CKind::midpoint;
    CSahCosts costs;
};

// A node's split decision: split along axis (0, 1, 2 for x, y, z) at position,
// or keep the node a leaf. A plane of the surface area heuristic lists each
// object on its own side (ownSideOf), and may cost more than the leaf it
// replaces (a bad refine).
struct CSplitChoice {
    bool split = false;
    int axis = 0;
    float position = 0.0f;
    bool ownSide = false;
    bool badRefine = false;
};

// The heuristic makes no split that would be the sahBadRefinesToLeaf-th split
// costlier than its leaf along one path from the root.
constexpr int sahBadRefinesToLeaf = 3;
// Below this many objects, a node stays a leaf when its best split costs more
// than sahHopelessFactor times the leaf.
constexpr int sahHopelessBelow = 16;
constexpr double sahHopelessFactor = 4.0;

// The plane the rule chooses for a node over objects in box, once the leaf
// size and depth budget allow a split; badRefines counts the bad refines on
// the path down to the node. The midpoint rule always splits. The heuristic
// keeps the node a leaf when no plane lies inside it, when the best plane
// costs more than sahHopelessFactor times the leaf with fewer than
// sahHopelessBelow objects, or when the plane would be the path's
// sahBadRefinesToLeaf-th bad refine.
CSplitChoice chooseSplit(const CSplitRule& rule, const CObjectList& objects, const CBoundingBox& box,
                         int badRefines = 0);
