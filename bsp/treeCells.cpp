/*
 * Records each leaf's box and object count as the given walk reports them, passing over internal
 * cells, so the result keeps the walk's order.
 */
#include "bsp/treeCells.h"

namespace {

class CCellCollector : public CCellVisitor {
public:
    void internalCell(const CBoundingBox&, int) override {}
    void leafCell(const CBoundingBox& box, int, int objects, std::size_t) override { cells.push_back({box, objects}); }

    std::vector<CTreeCell> cells;
};

}  // namespace

std::vector<CTreeCell> treeCells(const CCellWalk& cells)
{
    CCellCollector collector;
    cells(collector);
    return std::move(collector.cells);
}
