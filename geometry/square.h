#pragma once

#include "geometry/object.h"
#include "maths/matrix4.h"

// The unit square -0.5 < x, y < 0.5 in the plane z = 0 of object space, normal +z.
// Its object-space box is a slab 2e-5 thick rather than a flat box. It is
// placed in the world by a transform, kept with its inverse and inverse
// transpose.
class CSquare : public CObject {
public:
    CMatrix4 transform;
    CMatrix4 inverseTransform;
    CMatrix4 inverseTranspose;

    CSquare(CMatrix4 m, const CMaterial& squareMaterial);

    // Stores m with its inverse and inverse transpose, and carries box into the
    // world through its minimum and maximum corners.
    void setTransform(const CMatrix4& m);

    bool intersect(const CRay& ray, CHitList& hits) override
    {
        hits.count = 0;
        // The ray in object space, where t names the same point as in the world;
        // held as plain floats, since this runs for every object a ray meets.
        float origin[3], direction[3];
        transformPoint(inverseTransform, ray.origin, origin);
        inverseTransform.transformDirection(ray.direction, direction);
        const float dz = direction[2];
        if (std::fabs(dz) < 1e-6)
            return false;
        const float t = -(origin[2] / dz);
        const float px = origin[0] + direction[0] * t;
        const float py = origin[1] + direction[1] * t;
        if (t <= 0.0f)
            return false;
        if (std::fabs(px) >= 0.5f || std::fabs(py) >= 0.5f)
            return false;
        hits.add(t, this);
        return true;
    }

    void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) override;
};
