#include "bsp/treeCells.h"

#include "bsp/bspLeaf.h"
#include "bsp/treeWalk.h"

namespace {

class CCellCollector : public CTreeVisitor {
public:
    bool internalNode(const CBSPInternalNode&, int) override { return true; }
    void leaf(const CBSPLeaf& leaf, int) override { cells.push_back({leaf.box, int(leaf.objects->size())}); }

    std::vector<CTreeCell> cells;
};

}  // namespace

std::vector<CTreeCell> treeCells(const CBSPNode* root)
{
    CCellCollector collector;
    walkTree(root, collector);
    return std::move(collector.cells);
}
