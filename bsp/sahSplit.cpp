/*
 * Prices cuts of a box by the surface area heuristic and finds the cheapest by sweeping every
 * candidate plane. cheapestSahSplit collects the objects' faces along each axis, counts both sides
 * at each plane and hands the counts to sahSplitCost, which weighs them by areas from surfaceArea.
 * sahLeafCost prices the uncut node in the same units, so that the two can be compared.
 */
#include "bsp/sahSplit.h"

#include <algorithm>
#include <vector>

#include "bsp/boxAxes.h"
#include "geometry/object.h"

double surfaceArea(const CBoundingBox& box)
{
    const double dx = double(box.xmax) - double(box.xmin);
    const double dy = double(box.ymax) - double(box.ymin);
    const double dz = double(box.zmax) - double(box.zmin);
    // One inverted side makes the whole area 0; without this, two negative sides would multiply to
    // a positive term.
    if (dx < 0.0 || dy < 0.0 || dz < 0.0)
        return 0.0;
    return 2.0 * (dx * dy + dy * dz + dz * dx);
}

double sahSplitCost(const CSahCosts& costs, const CBoundingBox& box, int axis, float position, int backObjects,
                    int frontObjects)
{
    const double area = surfaceArea(box);
    // Negated so that a NaN area leaves here too, and the divisions below have a positive divisor.
    if (!(area > 0.0))
        return costs.traversal;
    CBoundingBox back = box;
    CBoundingBox front = box;
    back.*boxAxisMaximum[axis] = position;
    front.*boxAxisMinimum[axis] = position;
    // The shares add up to more than 1, as the cut face counts for both sides: a unit cube (area
    // 6) cut at 0.25 gives 3/6 and 5/6. With 3 objects behind, none in front and the default
    // costs, the result is 1 + 80 * 0.5 * (0.5 * 3) = 61.
    const double backShare = surfaceArea(back) / area;
    const double frontShare = surfaceArea(front) / area;
    const double bonus = backObjects == 0 || frontObjects == 0 ? costs.emptyBonus : 0.0;
    return costs.traversal +
           costs.intersection * (1.0 - bonus) * (backShare * double(backObjects) + frontShare * double(frontObjects));
}

double sahLeafCost(const CSahCosts& costs, int n) { return costs.intersection * double(n); }

// Per axis: the candidate planes sorted, and the objects' low and high faces
// sorted. At plane p the back lists the objects whose low face is below p and
// those lying flat in p; the front lists those whose high face is above p
// (ownSideOf's rule), so the counts come from where p falls in the sorted
// faces.
CSahSplit cheapestSahSplit(const CObjectList& objects, const CBoundingBox& box, const CSahCosts& costs)
{
    CSahSplit best;
    if (!(surfaceArea(box) > 0.0))
        return best;
    const int n = int(objects.size());
    std::vector<float> planes, lows, highs, flats;
    for (int axis = 0; axis < 3; ++axis) {
        float CBoundingBox::*const minimum = boxAxisMinimum[axis];
        float CBoundingBox::*const maximum = boxAxisMaximum[axis];
        const float low = box.*minimum;
        const float high = box.*maximum;
        planes.clear();
        lows.clear();
        highs.clear();
        flats.clear();
        for (const CObject* object : objects) {
            const float objectLow = object->box.*minimum;
            const float objectHigh = object->box.*maximum;
            // Faces on the box's own boundary are left out, since a cut there would leave one side
            // as large as the box.
            for (const float face : {objectLow, objectHigh})
                if (face > low && face < high)
                    planes.push_back(face);
            lows.push_back(objectLow);
            highs.push_back(objectHigh);
            // At its own plane a flat object has neither its low face below nor its high face
            // above, so the other two lists would lose it.
            if (objectLow == objectHigh)
                flats.push_back(objectLow);
        }
        if (planes.empty())
            continue;
        std::sort(planes.begin(), planes.end());
        planes.erase(std::unique(planes.begin(), planes.end()), planes.end());
        std::sort(lows.begin(), lows.end());
        std::sort(highs.begin(), highs.end());
        std::sort(flats.begin(), flats.end());

        // The planes rise, so each count's position in its sorted faces only
        // moves forward.
        std::size_t lowsBelow = 0, highsAtOrBelow = 0, flatsBelow = 0, flatsAtOrBelow = 0;
        for (const float p : planes) {
            while (lowsBelow < lows.size() && lows[lowsBelow] < p)
                ++lowsBelow;
            while (highsAtOrBelow < highs.size() && highs[highsAtOrBelow] <= p)
                ++highsAtOrBelow;
            while (flatsBelow < flats.size() && flats[flatsBelow] < p)
                ++flatsBelow;
            while (flatsAtOrBelow < flats.size() && flats[flatsAtOrBelow] <= p)
                ++flatsAtOrBelow;
            // Objects spanning 0 to 2, 2 to 2 and 2 to 5, at p = 2: one low face is below and one
            // flat lies in the plane, so 2 go back; two high faces are at or below, so 3 - 2 = 1
            // goes front. An object across the plane counts on both sides.
            const int backObjects = int(lowsBelow + (flatsAtOrBelow - flatsBelow));
            const int frontObjects = n - int(highsAtOrBelow);
            const double cost = sahSplitCost(costs, box, axis, p, backObjects, frontObjects);
            if (!best.found || cost < best.cost)
                best = {true, axis, p, backObjects, frontObjects, cost};
        }
    }
    return best;
}
