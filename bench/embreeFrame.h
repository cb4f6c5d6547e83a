#pragma once

#include <memory>

#include "display/camera.h"
#include "display/image.h"

class CObject;
class CRayTracer;

// An outside yardstick for the benchmarks only: a scene's squares as Embree 3
// quads and its triangles as Embree 3 triangles over the same vertex floats
// (a model's shared vertices), traced one ray at a time (rtcIntersect1 for camera rays, rtcOccluded1
// for shadow rays) or eight neighbouring pixels of a row at a time
// (rtcIntersect8, rtcOccluded8, with the coherent-rays context flag), and
// shaded as the tracer shades but in single precision throughout. It is
// traced as an Embree program would trace it: each ray's direction, light
// direction and half vector are normalised on their own, the half vector only
// where it is used, a light's specular term is skipped for a surface whose
// specular colour under it is black, a packet that hits nothing casts no
// shadow rays, the pixels go straight into the caller's image, which is kept
// from frame to frame, and the rows are handed out one at a time to the
// calling thread and threads kept
// between frames, which spin between frames as OpenMP's and TBB's do, flushing
// denormals to zero while they trace. Its image is not bit-identical to the
// tracer's (other intersection tests, float normalisation), and it counts
// nothing; it is never part of the product.
class CEmbreeFrame {
public:
    // Where the squares' corners are: as the squares' transforms give them,
    // which is what the tracer traces, or with the transforms' rounding noise
    // dropped, so that squares meant to lie in a coordinate plane lie in it (the
    // scene as an Embree program would describe it from its dimensions). The
    // fence's floor is tilted by 1.2e-8 by that noise; at 100,000 panels its
    // ends are 0.0012 off y = 0, its box then holds the origins of the shadow
    // rays that leave it 1e-4 above it, and their tests cost more.
    enum class CCorners { transformed, inPlanes };

    CEmbreeFrame(const CRayTracer& tracer, CObject* head, CCorners corners = CCorners::transformed);
    ~CEmbreeFrame();
    CEmbreeFrame(const CEmbreeFrame&) = delete;
    CEmbreeFrame& operator=(const CEmbreeFrame&) = delete;

    // packetsOf8SimdShading traces as packetsOf8 does but normalises the
    // directions, light directions and half vectors of a packet's eight lanes
    // at once, four at a time with SSE: a saving of the shading's own, which
    // the image is the same without.
    enum class CMode { singleRays, packetsOf8, packetsOf8SimdShading };

    // The whole frame into image, which is resized only when it is not
    // width x height already; rows are shared among threads (the calling
    // thread alone for one).
    void render(const CCamera& camera, int width, int height, int threads, CMode mode, CImage& image) const;

private:
    struct CState;
    std::unique_ptr<CState> state;
};
