#pragma once

#include "geometry/boundingBox.h"
#include "maths/matrix4.h"
#include "maths/vec3df.h"

// The ray origin + t.direction, with the parameter interval [tmin, tmax] that its
// queries care about and the reflection depth it was traced at.
class CRay {
public:
    CVec3df origin;
    CVec3df direction;  // not necessarily unit length
    int depth;
    float tmin;
    float tmax;

    CRay(const CVec3df& from, const CVec3df& along) : CRay(from, along, 0) {}
    CRay(const CVec3df& from, const CVec3df& along, int rayDepth)
        : origin(from), direction(along), depth(rayDepth), tmin(0.0f), tmax(1.0e9f)
    {
    }

    CVec3df pointAt(float t) const { return origin + direction * t; }

    // The same ray in the space that m maps to: t names the same point in both.
    // Depth and interval start afresh.
    CRay transformed(const CMatrix4& m) const { return CRay(transformPoint(m, origin), m.transformDirection(direction)); }

    // Narrows the interval to the part of the ray in nx.x + ny.y + nz.z <= d.
    void clipToPlane(float nx, float ny, float nz, float d)
    {
        const float denom = direction.dot(nx, ny, nz);
        const float num = d - origin.dot(nx, ny, nz);
        if (std::fabs(denom) < 1e-6) {
            // Parallel: the whole ray is in or out.
            if (num < 0.0f) {
                tmax = 0.0f;
                tmin = 0.0f;
            }
            return;
        }
        const float t = num / denom;
        if (denom > 0.0f) {
            if (t < tmax)
                tmax = t;
        } else {
            if (t > tmin)
                tmin = t;
        }
    }

    // Narrows the interval to the part of the ray inside the closed box.
    void clipToBox(const CBoundingBox& box)
    {
        clipToPlane(-1.0f, 0.0f, 0.0f, -box.xmin);
        clipToPlane(1.0f, 0.0f, 0.0f, box.xmax);
        clipToPlane(0.0f, -1.0f, 0.0f, -box.ymin);
        clipToPlane(0.0f, 1.0f, 0.0f, box.ymax);
        clipToPlane(0.0f, 0.0f, -1.0f, -box.zmin);
        clipToPlane(0.0f, 0.0f, 1.0f, box.zmax);
    }
};
