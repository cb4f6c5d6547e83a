/*
 * Decides whether and where a node is cut: the heuristic's cheapest plane must hold up against the
 * leaf's cost, while the midpoint rule never looks at the objects.
 */
#include "bsp/splitRule.h"

#include "bsp/boxAxes.h"
#include "bsp/sahSplit.h"

CSplitChoice chooseSplit(const CSplitRule& rule, const CObjectList& objects, const CBoundingBox& box,
                         int badRefines)
{
    if (rule.kind == CSplitRule::CKind::sah) {
        const CSahSplit best = cheapestSahSplit(objects, box, rule.costs);
        if (!best.found)
            return {};
        const int n = int(objects.size());
        const double leafCost = sahLeafCost(rule.costs, n);
        const bool badRefine = best.cost > leafCost;
        // Ten objects at the default test cost of 80 make a leaf of 800, so a best cost above 3200
        // is refused.
        if (best.cost > sahHopelessFactor * leafCost && n < sahHopelessBelow)
            return {};
        if (badRefine && badRefines + 1 >= sahBadRefinesToLeaf)
            return {};
        return {true, best.axis, best.position, true, badRefine};
    }
    const int axis = box.longestAxis();
    return {true, axis, (box.*boxAxisMinimum[axis] + box.*boxAxisMaximum[axis]) * 0.5f, false, false};
}
