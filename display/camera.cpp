/*
 * Builds a camera's axes and turns rows of pixels into shaded rays. The axes are set once, and
 * each ray's direction comes from them. The sink hears of a row's start, then each pixel's colour
 * and any counts, then the row's end.
 */
#include "display/camera.h"

#include "bsp/bspLeaf.h"
#include "tracer/rayTracer.h"

CCamera::CCamera(const CVec3df& eyePosition, const CVec3df& lookAt, float fieldOfViewDegrees)
    : eye(eyePosition), fov(fieldOfViewDegrees)
{
    const CVec3df up(0.0f, 1.0f, 0.0f);
    // The view must not be vertical: w parallel to up gives a zero cross product, with no
    // direction to normalise.
    w = (eye - lookAt).normalise();
    u = cross(up, w).normalise();
    v = cross(w, u);
}

void CCamera::traceRows(const CFrame& frame, CRayTracer* tracer, int firstRow, int endRow, CPixelSink& sink) const
{
    const bool counting = sink.wantsPixelCounts();
    for (int i = firstRow; i < endRow; ++i) {
        sink.beginRow(i);
        for (int j = 0; j < frame.cols; ++j) {
            CRay ray(eye, pixelDirection(frame, j, i));
            if (!counting) {
                sink.pixel(j, i, tracer->shade(ray));
                continue;
            }
            // Every count of a pixel is made inside its shading call, on this thread.
            const CTraversalCounts before = traversalCounts();
            // The counters run on from pixel to pixel, so a pixel's own cost is the difference of
            // two readings.
            sink.pixel(j, i, tracer->shade(ray));
            const CTraversalCounts after = traversalCounts();
            sink.pixelCounts(j, i, after.leafsVisited - before.leafsVisited,
                             after.intersectionTests - before.intersectionTests);
        }
        sink.endRow(i);
    }
}
