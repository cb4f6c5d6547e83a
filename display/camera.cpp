/*
 * Derives a viewing basis from the eye and look-at point, then shoots one ray per pixel and passes
 * its colour to the sink. Where counts are wanted, a pixel's cost is the growth of the thread's
 * running counters across its shading call.
 */
#include "display/camera.h"

#include <chrono>

#include "bsp/bspLeaf.h"
#include "tracer/rayTracer.h"

CCamera::CCamera(const CVec3df& eyePosition, const CVec3df& lookAt, float fieldOfViewDegrees)
    : eye(eyePosition), fov(fieldOfViewDegrees)
{
    const CVec3df up(0.0f, 1.0f, 0.0f);
    w = (eye - lookAt).normalise();
    // The view must not be vertical, or this cross product has no length to normalise.
    u = cross(up, w).normalise();
    // Already of unit length, since w and u are perpendicular unit vectors.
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
            // The clock is read inside the two counter readings, which keeps their cost out of the
            // time.
            const auto start = std::chrono::steady_clock::now();
            const CColour colour = tracer->shade(ray);
            const auto end = std::chrono::steady_clock::now();
            const CTraversalCounts after = traversalCounts();
            sink.pixel(j, i, colour);
            sink.pixelCounts(j, i, after.leafsVisited - before.leafsVisited,
                             after.intersectionTests - before.intersectionTests);
            sink.pixelTime(j, i, std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count());
        }
        sink.endRow(i);
    }
}
