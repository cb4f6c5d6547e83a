#pragma once

#include <cstdint>

#include "geometry/object.h"
#include "geometry/triangleHit.h"

// One triangle of a mesh, in world space: three indices into the x y z floats
// of vertices that the mesh shares and that outlive the triangle. It keeps no
// transform; its box holds its three corners exactly.
class CTriangle : public CObject {
public:
    const float* vertices;  // not owned
    std::uint32_t corners[3];

    // A triangle the caller has found to be not degenerate (triangleNormal).
    CTriangle(const float* meshVertices, std::uint32_t a, std::uint32_t b, std::uint32_t c,
              const CMaterial& triangleMaterial);

    const float* corner(int k) const { return vertices + 3 * std::size_t(corners[k]); }

    bool intersect(const CRay& ray, CHitList& hits) override
    {
        hits.count = 0;
        const float origin[3] = {ray.origin[0], ray.origin[1], ray.origin[2]};
        const float direction[3] = {ray.direction[0], ray.direction[1], ray.direction[2]};
        float t;
        if (!triangleHit(corner(0), corner(1), corner(2), origin, direction, t))
            return false;
        hits.add(t, this);
        return true;
    }

    // The face normal of every hit: it belongs to the triangle's winding and is
    // not turned towards the ray.
    void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) override;
};
