#pragma once

// The camera rays of the pixel loop, a packet at a time, written over a lane
// type as packetTraversal.h is (and under the same rule: templates only). Each camera ray lane gets the direction the
// reference loop computes for its pixel: normalise(((-w) + u.xs) + v.ys), with
// xs = (float(2j).(1/W) - 1).A.

#include "packet/packetData.h"

namespace packetTraversal {

// The rays from the eye along the directions of pixels whose xs and ys are
// given lane by lane.
template <class L>
bool eyeRays(const CCameraRowSetup& row, typename L::F xs, typename L::F ys, CRayPacket& rays)
{
    using F = typename L::F;
    F d[3];
    for (int a = 0; a < 3; ++a)
        d[a] = (row.minusW[a] + row.u[a] * xs) + row.v[a] * ys;
    bool zero = false;
    F n[3];
    L::normalise(d[0], d[1], d[2], n[0], n[1], n[2], zero);
    L::store(rays.ox, row.eye[0]);
    L::store(rays.oy, row.eye[1]);
    L::store(rays.oz, row.eye[2]);
    L::store(rays.dx, n[0]);
    L::store(rays.dy, n[1]);
    L::store(rays.dz, n[2]);
    return !zero;
}

template <class L>
bool cameraRays(const CCameraRowSetup& row, int firstColumn, CRayPacket& rays)
{
    // All W lanes are written: those past count continue the row beyond its
    // end; -w is a unit vector at right angles to u and v, so no lane's length
    // is near 0 there either.
    const typename L::F xs = (L::evenColumns(firstColumn) * row.invW - 1.0f) * row.A;
    return eyeRays<L>(row, xs, row.ys, rays);
}

// The camera rays of a tile of two rows, each of `columns` pixels from
// firstColumn on (at most W / 2): lanes [0, columns) those of the row of
// row.ys, lanes [columns, 2 columns) those of the row of nextYs. The lanes
// past them continue the second row beyond the tile.
template <class L>
bool cameraTile(const CCameraRowSetup& row, float nextYs, int firstColumn, int columns, CRayPacket& rays)
{
    // float(2j) for each lane's column j: lane k < columns has column
    // firstColumn + k, the lanes after it firstColumn + k - columns.
    const typename L::M upper = L::fromBits((1 << columns) - 1);
    const typename L::F twice = L::select(upper, L::evenColumns(firstColumn), L::evenColumns(firstColumn - columns));
    const typename L::F xs = (twice * row.invW - 1.0f) * row.A;
    const typename L::F ys = L::select(upper, row.ys, nextYs);
    return eyeRays<L>(row, xs, ys, rays);
}

}  // namespace packetTraversal
