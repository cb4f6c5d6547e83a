#pragma once

// The camera rays of the pixel loop, a packet at a time, written over a lane
// type as packetTraversal.h is (and under the same rule: templates only). Each camera ray lane gets the direction the
// reference loop computes for its pixel: normalise(((-w) + u.xs) + v.ys), with
// xs = (float(2j).(1/W) - 1).A.

#include "packet/packetData.h"

namespace packetTraversal {

template <class L>
bool cameraRays(const CCameraRowSetup& row, int firstColumn, CRayPacket& rays)
{
    using F = typename L::F;
    const F xs = (L::evenColumns(firstColumn) * row.invW - 1.0f) * row.A;
    const F ys = row.ys;
    F d[3];
    for (int a = 0; a < 3; ++a)
        d[a] = (row.minusW[a] + row.u[a] * xs) + row.v[a] * ys;
    bool zero = false;
    F n[3];
    L::normalise(d[0], d[1], d[2], n[0], n[1], n[2], zero);
    // All W lanes are written: those past count continue the row beyond its
    // end; -w is a unit vector at right angles to u and v, so no lane's length
    // is near 0 there either.
    L::store(rays.ox, row.eye[0]);
    L::store(rays.oy, row.eye[1]);
    L::store(rays.oz, row.eye[2]);
    L::store(rays.dx, n[0]);
    L::store(rays.dy, n[1]);
    L::store(rays.dz, n[2]);
    return !zero;
}

}  // namespace packetTraversal
