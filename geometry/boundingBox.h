#pragma once

#include "maths/vec3df.h"

// Axis-aligned box, minimum and maximum of each axis side by side. The default is
// the empty box, so merging anything into it yields that thing.
class CBoundingBox {
public:
    float xmin = 1e30f, xmax = -1e30f;
    float ymin = 1e30f, ymax = -1e30f;
    float zmin = 1e30f, zmax = -1e30f;

    // Overwrites the box with the per-axis extremes of two points.
    void setFromPoints(const CVec3df& first, const CVec3df& second);

    // 0, 1 or 2 for x, y or z; x wins ties over y and z, y over z.
    int longestAxis() const;

    // Bit 0 picks xmax over xmin, bit 1 ymax, bit 2 zmax; higher bits are ignored.
    CVec3df corner(int flags) const
    {
        return CVec3df((flags & 1) ? xmax : xmin, (flags & 2) ? ymax : ymin, (flags & 4) ? zmax : zmin);
    }

    // Grows this box to hold other as well.
    void merge(CBoundingBox other);
};
