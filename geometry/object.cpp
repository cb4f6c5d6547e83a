/*
 * Places an object in the world and sorts its world box against planes.
 */
#include "geometry/object.h"

void CObject::setTransform(const CMatrix4& m)
{
    transform = m;
    inverseTransform = m.inverse();
    inverseTranspose = inverseTransform.transpose();
    // Reads box in object space and then overwrites it, so box must be set beforehand.
    const CVec3df p0 = transformPoint(m, box.corner(0));
    const CVec3df p7 = transformPoint(m, box.corner(7));
    box.setFromPoints(p0, p7);
}

int CObject::classify(const CPlane& plane)
{
    int above = 0;
    int below = 0;
    for (int i = 0; i < 8; ++i) {
        const float v = plane.evaluate(box.corner(i));
        // A corner this close to the plane counts for neither side.
        if (v > 2e-6)
            ++above;
        else if (v < -2e-6)
            ++below;
    }
    // A single corner within the tolerance gives 0, even with seven below.
    if (below == 8)
        return -1;
    if (above == 8)
        return 1;
    return 0;
}
