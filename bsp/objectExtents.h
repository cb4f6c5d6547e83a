#pragma once

#include <cstddef>
#include <cstdint>

#include "bsp/largeArray.h"
#include "bsp/objectList.h"
#include "geometry/boundingBox.h"

// An object's extent along one axis, as classifying it against a plane of
// that axis sees it.
struct CExtent {
    float low, high;
};

// The objects of one build, each by its place in the build's list, with its
// extents along the three axes read once from its world box: classifying an
// object against an axis plane then reads 8 bytes rather than the object.
class CObjectExtents {
public:
    // Reads every object's world box, on up to `threads` threads, and grows
    // box, when given, by each of them in the list's order (merged part by
    // part, which gives the same box). Throws std::bad_alloc.
    CObjectExtents(const CObjectList& objects, int threads, CBoundingBox* box = nullptr);
    // Room for count objects, each to be read by read(), which threads may
    // call at once for different places. Throws std::bad_alloc.
    explicit CObjectExtents(std::size_t count);

    void read(std::size_t place, const CBoundingBox& box);

    // The objects' extents along axis 0, 1 or 2, by place.
    const CExtent* along(int axis) const { return extents[axis].data(); }

    std::size_t size() const { return extents[0].size(); }

private:
    CLargeArray<CExtent> extents[3];
};

// What CObject::classify gives for the object of this extent against the
// plane whose normal is the axis's unit vector, at position: -1 when every
// corner of the box lies below it beyond the tolerance, 1 when every corner
// lies above, else 0. (A corner's distance from such a plane is its
// coordinate along the axis less the position, in float.)
inline int sideOf(const CExtent& extent, float position)
{
    const float low = extent.low - position;
    const float high = extent.high - position;
    if (low < -2e-6 && high < -2e-6)
        return -1;
    if (low > 2e-6 && high > 2e-6)
        return 1;
    return 0;
}

// The side of an axis plane at position that the surface area heuristic
// lists the object of this extent on, with no tolerance: an object whose box
// ends at the plane goes below it only (-1), one whose box starts there above
// it only (1), one lying flat in the plane below it; only an object reaching
// across the plane goes to both (0). The plane the heuristic chose is some
// object's face, and that object lies on its own side.
inline int ownSideOf(const CExtent& extent, float position)
{
    if (extent.high > position)
        return extent.low < position ? 0 : 1;
    return -1;
}
