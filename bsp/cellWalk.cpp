/*
 * Adapts the pointer tree's visitor walk to the cell visitor, so that a reader of boxes, depths
 * and counts need not know the node classes.
 */
#include "bsp/cellWalk.h"

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeWalk.h"

namespace {

class CPointerCells : public CTreeVisitor {
public:
    explicit CPointerCells(CCellVisitor& visitor) : cells(visitor) {}

    bool internalNode(const CBSPInternalNode& node, int depth) override
    {
        cells.internalCell(node.box, depth);
        return true;
    }
    void leaf(const CBSPLeaf& leaf, int depth) override
    {
        cells.leafCell(leaf.box, depth, int(leaf.objects->size()), leaf.objects->capacity());
    }

private:
    CCellVisitor& cells;
};

}  // namespace

CCellWalk pointerTreeCells(const CBSPNode* root)
{
    // Only the pointer is captured, so each call walks the tree afresh.
    return [root](CCellVisitor& visitor) {
        CPointerCells cells(visitor);
        walkTree(root, cells);
    };
}
