#include "geometry/object.h"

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
