#pragma once

class CBSPNode;
class CBSPInternalNode;
class CBSPLeaf;

// What a walk of a tree does at each node. The walk meets every node before
// its subtrees and the back subtree before the front one, the order in which
// a traversal that takes the back child first reaches them, and gives each
// node's depth below the walk's first node.
class CTreeVisitor {
public:
    // Whether the walk goes on into the node's two subtrees.
    virtual bool internalNode(const CBSPInternalNode& node, int depth) = 0;
    virtual void leaf(const CBSPLeaf& leaf, int depth) = 0;

protected:
    ~CTreeVisitor() = default;
};

// Walks the subtree under root (nothing when it is null) with a stack of its
// own: a tree may be far deeper than the call stack likes.
void walkTree(const CBSPNode* root, CTreeVisitor& visitor);
