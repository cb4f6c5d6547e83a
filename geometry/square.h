#pragma once

#include "geometry/object.h"

// The unit square -0.5 < x, y < 0.5 in the plane z = 0 of object space, normal +z.
// Its object-space box is a slab 2e-5 thick rather than a flat box.
class CSquare : public CObject {
public:
    CSquare(CMatrix4 m, const CMaterial& squareMaterial);

    bool intersect(const CRay& ray, CHitList& hits) override
    {
        hits.count = 0;
        const CRay local = ray.transformed(inverseTransform);
        const float dz = local.direction[2];
        if (std::fabs(dz) < 1e-6)
            return false;
        const float t = -(local.origin[2] / dz);
        const CVec3df p = local.pointAt(t);
        if (t <= 0.0f)
            return false;
        if (std::fabs(p[0]) >= 0.5f || std::fabs(p[1]) >= 0.5f)
            return false;
        hits.add(t, this);
        return true;
    }

    void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) override;
};
