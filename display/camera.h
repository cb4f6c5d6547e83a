#pragma once

#include "display/frame.h"
#include "display/pixelSink.h"
#include "maths/vec3df.h"

class CRayTracer;

// Pinhole camera with an orthonormal basis: u to the right, v up, and w from the
// look-at point towards the eye. The field of view is vertical, in degrees.
class CCamera {
public:
    CVec3df eye;
    CVec3df u;
    CVec3df v;
    CVec3df w;
    float fov;

    CCamera(const CVec3df& eyePosition, const CVec3df& lookAt, float fieldOfViewDegrees);

    // Ray-traces the current GLUT window into GL points and prints the report.
    void render(CRayTracer* tracer);

    // The one pixel loop: traces rows [firstRow, endRow) of the frame, one ray
    // through each pixel's lower-left corner, and hands each colour to sink
    // (and each pixel's leaf visits and tests, when the sink wants them).
    void traceRows(const CFrame& frame, CRayTracer* tracer, int firstRow, int endRow, CPixelSink& sink) const;
};

extern CVec3df eyePoint;
extern CVec3df lookAtPoint;
extern float fieldOfView;
extern CCamera camera;
