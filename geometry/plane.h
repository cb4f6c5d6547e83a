#pragma once

#include "maths/vec3df.h"

// The plane nx.x + ny.y + nz.z = d; its positive side is where the sum exceeds d.
class CPlane {
public:
    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
    float d = 0.0f;

    virtual ~CPlane() = default;

    // Signed distance when the normal has unit length: negative below, positive above.
    float evaluate(const CVec3df& p) const { return nx * p[0] + ny * p[1] + nz * p[2] - d; }

    CVec3df getNormal() const { return CVec3df(nx, ny, nz); }
};
