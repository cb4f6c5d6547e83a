/*
 * Walks a tree depth first with its own stack of pending nodes, so a deep tree uses heap rather
 * than call stack. Each popped node reports to CWalk, which passes it to the caller's visitor and
 * stacks the children if that visitor returns true.
 */
#include "bsp/treeWalk.h"

#include <vector>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"

namespace {

// Hands each node to the caller's visitor and keeps the subtrees still to walk.
class CWalk : public CTreeVisitor {
public:
    explicit CWalk(CTreeVisitor& visitor) : caller(visitor) {}

    bool internalNode(const CBSPInternalNode& node, int depth) override
    {
        if (caller.internalNode(node, depth)) {
            // Front is pushed first so that back is popped first, and its whole subtree is walked
            // before front.
            pending.push_back({node.front, depth + 1});
            pending.push_back({node.back, depth + 1});
        }
        return false;
    }
    void leaf(const CBSPLeaf& leaf, int depth) override { caller.leaf(leaf, depth); }

    struct CPending {
        const CBSPNode* node;
        int depth;
    };
    std::vector<CPending> pending;

private:
    CTreeVisitor& caller;
};

}  // namespace

void walkTree(const CBSPNode* root, CTreeVisitor& visitor)
{
    CWalk walk(visitor);
    if (root != nullptr)
        walk.pending.push_back({root, 0});
    while (!walk.pending.empty()) {
        // Copied out because visiting the node may push children and move the vector's storage.
        const CWalk::CPending next = walk.pending.back();
        walk.pending.pop_back();
        next.node->accept(walk, next.depth);
    }
}
