#include "bsp/sahSplit.h"

#include <algorithm>
#include <vector>

#include "bsp/boxAxes.h"
#include "geometry/object.h"

namespace {

// The classification of an object's box against an axis plane, as the build
// makes it: the signed distance of the box's nearest face, in float, beyond the
// tolerance. (For an axis plane the distance of a corner is its coordinate
// less the position.)
bool whollyInFront(float boxMinimum, float position)
{
    const float distance = boxMinimum - position;
    return distance > 2e-6;
}

bool whollyBehind(float boxMaximum, float position)
{
    const float distance = boxMaximum - position;
    return distance < -2e-6;
}

}  // namespace

double surfaceArea(const CBoundingBox& box)
{
    const double dx = double(box.xmax) - double(box.xmin);
    const double dy = double(box.ymax) - double(box.ymin);
    const double dz = double(box.zmax) - double(box.zmin);
    if (dx < 0.0 || dy < 0.0 || dz < 0.0)
        return 0.0;
    return 2.0 * (dx * dy + dy * dz + dz * dx);
}

double sahSplitCost(const CSahCosts& costs, const CBoundingBox& box, int axis, float position, int backObjects,
                    int frontObjects)
{
    const double area = surfaceArea(box);
    if (!(area > 0.0))
        return costs.traversal;
    CBoundingBox back = box;
    CBoundingBox front = box;
    back.*boxAxisMaximum[axis] = position;
    front.*boxAxisMinimum[axis] = position;
    const double backShare = surfaceArea(back) / area;
    const double frontShare = surfaceArea(front) / area;
    const double bonus = backObjects == 0 || frontObjects == 0 ? costs.emptyBonus : 0.0;
    return costs.traversal +
           costs.intersection * (1.0 - bonus) * (backShare * double(backObjects) + frontShare * double(frontObjects));
}

double sahLeafCost(const CSahCosts& costs, int n) { return costs.intersection * double(n); }

// Per axis: the candidate planes sorted, then for each object the run of planes
// that leave it wholly in front (a prefix) and wholly behind (a suffix), found
// by binary search with the build's own test, and the side counts of every
// plane from those runs' ends.
CSahSplit cheapestSahSplit(const CObjectList& objects, const CBoundingBox& box, const CSahCosts& costs)
{
    CSahSplit best;
    if (!(surfaceArea(box) > 0.0))
        return best;
    const int n = int(objects.size());
    std::vector<float> planes;
    std::vector<int> frontRunEnds;
    std::vector<int> behindRunStarts;
    for (int axis = 0; axis < 3; ++axis) {
        float CBoundingBox::*const minimum = boxAxisMinimum[axis];
        float CBoundingBox::*const maximum = boxAxisMaximum[axis];
        const float low = box.*minimum;
        const float high = box.*maximum;
        planes.clear();
        for (const CObject* object : objects) {
            for (const float face : {object->box.*minimum, object->box.*maximum})
                if (face > low && face < high)
                    planes.push_back(face);
        }
        if (planes.empty())
            continue;
        std::sort(planes.begin(), planes.end());
        planes.erase(std::unique(planes.begin(), planes.end()), planes.end());
        const std::size_t m = planes.size();

        // frontRunEnds[i]: objects wholly in front of planes [0, i) only;
        // behindRunStarts[i]: objects wholly behind planes [i, m).
        frontRunEnds.assign(m + 1, 0);
        behindRunStarts.assign(m + 1, 0);
        for (const CObject* object : objects) {
            const float objectMinimum = object->box.*minimum;
            const float objectMaximum = object->box.*maximum;
            const auto frontEnd = std::partition_point(
                planes.begin(), planes.end(), [&](float p) { return whollyInFront(objectMinimum, p); });
            const auto behindStart = std::partition_point(
                planes.begin(), planes.end(), [&](float p) { return !whollyBehind(objectMaximum, p); });
            ++frontRunEnds[std::size_t(frontEnd - planes.begin())];
            ++behindRunStarts[std::size_t(behindStart - planes.begin())];
        }

        // At plane i, the back lists every object whose front run has ended,
        // the front every object whose behind run has not started.
        int frontRunsEnded = frontRunEnds[0];
        int behindRunsStarted = 0;
        for (std::size_t i = 0; i < m; ++i) {
            behindRunsStarted += behindRunStarts[i];
            const int backObjects = frontRunsEnded;
            const int frontObjects = n - behindRunsStarted;
            const double cost = sahSplitCost(costs, box, axis, planes[i], backObjects, frontObjects);
            if (!best.found || cost < best.cost)
                best = {true, axis, planes[i], backObjects, frontObjects, cost};
            frontRunsEnded += frontRunEnds[i + 1];
        }
    }
    return best;
}
