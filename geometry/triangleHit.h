#pragma once

#include "maths/vec3df.h"

// The one triangle test, in single precision and in this order of operations,
// for the reference and every packet kernel alike (Moller and Trumbore's):
//   e1 = b - a, e2 = c - a              per axis
//   p = d x e2, s = o - a, q = s x e1   each axis of a cross as y*z' - z*y'
//   det = e1.p, inv = 1 / det           each dot as (x*x' + y*y') + z*z'
//   u = (s.p) * inv, v = (d.q) * inv, t = (e2.q) * inv
// and a hit when u >= 0, v >= 0, u + v <= 1 and t > 0: the edges belong to
// the triangle, and a NaN anywhere (det = 0 among them) is a miss. The ray's
// interval is not consulted.
inline bool triangleHit(const float* a, const float* b, const float* c, const float* o, const float* d, float& t)
{
    const float e1x = b[0] - a[0], e1y = b[1] - a[1], e1z = b[2] - a[2];
    const float e2x = c[0] - a[0], e2y = c[1] - a[1], e2z = c[2] - a[2];
    const float px = d[1] * e2z - d[2] * e2y;
    const float py = d[2] * e2x - d[0] * e2z;
    const float pz = d[0] * e2y - d[1] * e2x;
    const float det = (e1x * px + e1y * py) + e1z * pz;
    const float inv = 1.0f / det;
    const float sx = o[0] - a[0], sy = o[1] - a[1], sz = o[2] - a[2];
    const float u = ((sx * px + sy * py) + sz * pz) * inv;
    const float qx = sy * e1z - sz * e1y;
    const float qy = sz * e1x - sx * e1z;
    const float qz = sx * e1y - sy * e1x;
    const float v = ((d[0] * qx + d[1] * qy) + d[2] * qz) * inv;
    const float hit = ((e2x * qx + e2y * qy) + e2z * qz) * inv;
    if (!(u >= 0.0f && v >= 0.0f && u + v <= 1.0f && hit > 0.0f))
        return false;
    t = hit;
    return true;
}

// The face normal (b - a) x (c - a), normalised with the length in double
// precision; false, with normal untouched, when the cross product has no
// length or is not finite, which makes the triangle degenerate.
inline bool triangleNormal(const float* a, const float* b, const float* c, float normal[3])
{
    const float e1x = b[0] - a[0], e1y = b[1] - a[1], e1z = b[2] - a[2];
    const float e2x = c[0] - a[0], e2y = c[1] - a[1], e2z = c[2] - a[2];
    const float nx = e1y * e2z - e1z * e2y;
    const float ny = e1z * e2x - e1x * e2z;
    const float nz = e1x * e2y - e1y * e2x;
    float unit[3];
    const double length = normaliseInDouble(nx, ny, nz, unit);
    if (!(length > 0.0) || !std::isfinite(length) || !std::isfinite(unit[0]) || !std::isfinite(unit[1]) ||
        !std::isfinite(unit[2]))
        return false;
    normal[0] = unit[0];
    normal[1] = unit[1];
    normal[2] = unit[2];
    return true;
}
