#pragma once

#include <cstddef>
#include <functional>

#include "geometry/boundingBox.h"

class CBSPNode;

// What a walk of a tree's cells gives at each node, whichever form holds the
// tree: the node's box and its depth below the root and, for a leaf, how many
// objects it lists and how many its list has room for as allocated. The walk
// meets every node before its subtrees and the back subtree before the front
// one, the order of walkTree.
class CCellVisitor {
public:
    virtual void internalCell(const CBoundingBox& box, int depth) = 0;
    virtual void leafCell(const CBoundingBox& box, int depth, int objects, std::size_t listCapacity) = 0;

protected:
    ~CCellVisitor() = default;
};

// One tree's cells, walked for whatever reads them.
using CCellWalk = std::function<void(CCellVisitor& visitor)>;

// The cells of the pointer tree under root: none when it is null. The tree
// must outlive the walk.
CCellWalk pointerTreeCells(const CBSPNode* root);
