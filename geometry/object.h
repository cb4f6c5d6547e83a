#pragma once

#include "geometry/boundingBox.h"
#include "geometry/hitList.h"
#include "geometry/material.h"
#include "geometry/plane.h"
#include "geometry/ray.h"
#include "maths/matrix4.h"

// A primitive defined once in its own object space and placed in the world by a
// transform. Every object keeps its own material, its world box, the transform
// with its inverse and inverse transpose, and the link of the scene's chain.
class CObject {
public:
    CMaterial material;
    CObject* next = nullptr;  // not owned
    CBoundingBox box;         // object space until setTransform, world space after
    CMatrix4 transform;
    CMatrix4 inverseTransform;
    CMatrix4 inverseTranspose;

    // Empties hits, adds this object's hits along the world-space ray, and says
    // whether it added one. The ray's interval is not consulted.
    virtual bool intersect(const CRay& ray, CHitList& hits) = 0;

    // The world-space point and unit normal of a hit that intersect reported at t.
    virtual void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) = 0;

    // -1 when the world box lies wholly below the plane, 1 wholly above, else 0.
    virtual int classify(const CPlane& plane);

    virtual ~CObject() = default;

    // Stores m with its inverse and inverse transpose, and carries box into the
    // world through its minimum and maximum corners.
    void setTransform(const CMatrix4& m);
};
