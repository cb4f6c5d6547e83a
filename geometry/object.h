#pragma once

#include "geometry/boundingBox.h"
#include "geometry/hitList.h"
#include "geometry/material.h"
#include "geometry/plane.h"
#include "geometry/ray.h"

// A primitive of the scene. Every object keeps its own material, its world
// box and the link of the scene's chain; how it lies in the world is its own
// (a square's transform, a triangle's shared vertices).
class CObject {
public:
    CMaterial material;
    CObject* next = nullptr;  // not owned
    CBoundingBox box;         // in world space once the object is made

    // Empties hits, adds this object's hits along the world-space ray, and says
    // whether it added one. The ray's interval is not consulted.
    virtual bool intersect(const CRay& ray, CHitList& hits) = 0;

    // The world-space point and unit normal of a hit that intersect reported at t.
    virtual void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& normal) = 0;

    // -1 when the world box lies wholly below the plane, 1 wholly above, else 0.
    virtual int classify(const CPlane& plane);

    virtual ~CObject() = default;
};
