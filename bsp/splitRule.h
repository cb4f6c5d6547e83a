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
// or keep the node a leaf.
struct CSplitChoice {
    bool split = false;
    int axis = 0;
    float position = 0.0f;
};

// The plane rule chooses for a node over objects in box, once the leaf size
// and depth budget allow a split.
CSplitChoice chooseSplit(const CSplitRule& rule, const CObjectList& objects, const CBoundingBox& box);
