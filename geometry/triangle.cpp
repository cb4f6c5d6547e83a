/*
 * Builds a triangle's box straight from its three mesh corners, with no transform, and works out a
 * hit's point and normal on demand.
 */
#include "geometry/triangle.h"

#include <algorithm>

CTriangle::CTriangle(const float* meshVertices, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                     const CMaterial& triangleMaterial)
    : vertices(meshVertices), corners{a, b, c}
{
    material = triangleMaterial;
    const float* p = corner(0);
    const float* q = corner(1);
    const float* r = corner(2);
    // Corner x values 3, 1 and 2 give [1, 3]; three equal values give zero thickness on that axis.
    box.xmin = std::min(std::min(p[0], q[0]), r[0]);
    box.xmax = std::max(std::max(p[0], q[0]), r[0]);
    box.ymin = std::min(std::min(p[1], q[1]), r[1]);
    box.ymax = std::max(std::max(p[1], q[1]), r[1]);
    box.zmin = std::min(std::min(p[2], q[2]), r[2]);
    box.zmax = std::max(std::max(p[2], q[2]), r[2]);
}

void CTriangle::getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal)
{
    point = ray.pointAt(t);
    float n[3] = {0.0f, 0.0f, 0.0f};
    // The normal comes from the corners alone, whichever side the ray arrives from.
    triangleNormal(corner(0), corner(1), corner(2), n);
    normal[0] = n[0];
    normal[1] = n[1];
    normal[2] = n[2];
}
