#include "bsp/treeCells.h"

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"

std::vector<CTreeCell> treeCells(const CBSPNode* root)
{
    std::vector<CTreeCell> cells;
    // A stack of its own: a tree may be far deeper than the call stack likes.
    std::vector<const CBSPNode*> pending;
    if (root != nullptr)
        pending.push_back(root);
    while (!pending.empty()) {
        const CBSPNode* node = pending.back();
        pending.pop_back();
        if (const auto* leaf = dynamic_cast<const CBSPLeaf*>(node)) {
            cells.push_back({leaf->box, int(leaf->objects->size())});
        } else if (const auto* internal = dynamic_cast<const CBSPInternalNode*>(node)) {
            pending.push_back(internal->front);
            pending.push_back(internal->back);
        }
    }
    return cells;
}
