#pragma once

#include "display/frame.h"
#include "display/pixelSink.h"
#include "display/windowFrame.h"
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

    // The unit direction of the ray through pixel (column, row)'s lower-left
    // corner, as the pixel loop makes it.
    CVec3df pixelDirection(const CFrame& frame, int column, int row) const
    {
        return ((-w + u * frame.columnX(column)) + v * frame.rowY(row)).normalise();
    }

    // Ray-traces a frame of the target's size into GL points in the current
    // GLUT window, counting on the calling thread's counters from zero (the
    // caller prints the report). Returns false when the target's stop ended
    // the frame early.
    bool render(CRayTracer* tracer, const CWindowFrame& target);

    // The one pixel loop: traces rows [firstRow, endRow) of the frame, one ray
    // through each pixel's lower-left corner, and hands each colour to sink
    // (and each pixel's leaf visits and tests, when the sink wants them).
    void traceRows(const CFrame& frame, CRayTracer* tracer, int firstRow, int endRow, CPixelSink& sink) const;
};

// The view the window starts with, as a value for tools that trace the scene
// without the window's globals.
CCamera startCamera();

extern CVec3df eyePoint;
extern CVec3df lookAtPoint;
extern float fieldOfView;
extern CCamera camera;
