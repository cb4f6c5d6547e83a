/*
 * Takes a node's plane from the cheapest-plane sweep or from the middle of the longest axis.
 */
#include "bsp/splitRule.h"

#include "bsp/boxAxes.h"
#include "bsp/sahSplit.h"

CSplitChoice chooseSplit(const CSplitRule& rule, const CObjectList& objects, const CBoundingBox& box)
{
    if (rule.kind == CSplitRule::CKind::sah) {
        // Split only where the cheapest plane beats testing every object here.
        const CSahSplit best = cheapestSahSplit(objects, box, rule.costs);
        // At intersection cost 80, four objects cost 320 as a leaf, so a plane costing exactly 320
        // is refused.
        if (!best.found || !(best.cost < sahLeafCost(rule.costs, int(objects.size()))))
            return {};
        return {true, best.axis, best.position};
    }
    const int axis = box.longestAxis();
    return {true, axis, (box.*boxAxisMinimum[axis] + box.*boxAxisMaximum[axis]) * 0.5f};
}
