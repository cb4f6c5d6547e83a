#include "bsp/objectExtents.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bsp/boxAxes.h"
#include "bsp/parallelTasks.h"
#include "geometry/object.h"

namespace {

constexpr std::size_t objectsPerTask = 16384;

// A box coordinate off another axis that is not finite makes a corner's
// distance from the plane NaN (it is multiplied by 0), so that the corner
// counts for neither side: the extent that no position separates stands for it.
CExtent extentAlong(const CBoundingBox& box, int axis)
{
    for (int other = 0; other < 3; ++other)
        if (other != axis && !(std::isfinite(box.*boxAxisMinimum[other]) && std::isfinite(box.*boxAxisMaximum[other])))
            return {-std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    return {box.*boxAxisMinimum[axis], box.*boxAxisMaximum[axis]};
}

}  // namespace

CObjectExtents::CObjectExtents(std::size_t count)
{
    for (CLargeArray<CExtent>& axis : extents)
        axis.resize(count);
}

void CObjectExtents::read(std::size_t place, const CBoundingBox& box)
{
    for (int axis = 0; axis < 3; ++axis)
        extents[axis][place] = extentAlong(box, axis);
}

CObjectExtents::CObjectExtents(const CObjectList& objects, int threads, CBoundingBox* box)
    : CObjectExtents(objects.size())
{
    const std::size_t n = objects.size();
    const int tasks = int((n + objectsPerTask - 1) / objectsPerTask);
    // Per task, merged in order.
    std::vector<CBoundingBox> boxes(box != nullptr ? static_cast<std::size_t>(tasks) : 0);
    runTasks(tasks, threads, [&](int task) {
        const std::size_t end = std::min(n, std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i) {
            read(i, objects[i]->box);
            if (box != nullptr)
                boxes[std::size_t(task)].merge(objects[i]->box);
        }
    });
    for (const CBoundingBox& part : boxes)
        box->merge(part);
}
