/*
 * Builds, measures and grows axis-aligned boxes, one axis at a time.
 */
#include "geometry/boundingBox.h"

void CBoundingBox::setFromPoints(const CVec3df& first, const CVec3df& second)
{
    // Each axis is ordered by itself, so any two opposite corners will do: x of 3 and 1 gives xmin
    // 1, xmax 3.
    xmin = first[0] < second[0] ? first[0] : second[0];
    xmax = first[0] < second[0] ? second[0] : first[0];
    ymin = first[1] < second[1] ? first[1] : second[1];
    ymax = first[1] < second[1] ? second[1] : first[1];
    zmin = first[2] < second[2] ? first[2] : second[2];
    zmax = first[2] < second[2] ? second[2] : first[2];
}

int CBoundingBox::longestAxis() const
{
    const float ex = xmax - xmin;
    const float ey = ymax - ymin;
    const float ez = zmax - zmin;
    if (ex >= ey && ex >= ez)
        return 0;
    // Extents 1, 2, 2 give 1.
    if (ey >= ex && ey >= ez)
        return 1;
    return 2;
}

void CBoundingBox::merge(CBoundingBox other)
{
    // Both bounds are tested independently, since an empty box, 1e30 to -1e30, must take both from
    // other.
    if (other.xmin < xmin) xmin = other.xmin;
    if (other.xmax > xmax) xmax = other.xmax;
    if (other.ymin < ymin) ymin = other.ymin;
    if (other.ymax > ymax) ymax = other.ymax;
    if (other.zmin < zmin) zmin = other.zmin;
    if (other.zmax > zmax) zmax = other.zmax;
}
