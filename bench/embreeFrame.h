#pragma once

#include <memory>

#include "display/offscreenRenderer.h"

class CObject;
class CRayTracer;

// An outside yardstick for the benchmarks only: the fence's squares as Embree 3
// quads, traced one ray at a time (rtcIntersect1 for camera rays, rtcOccluded1
// for shadow rays) or eight neighbouring pixels of a row at a time
// (rtcIntersect8, rtcOccluded8, with the coherent-rays context flag), and
// shaded as the tracer shades. Not bit-identical to the tracer, and it counts
// nothing; it is never part of the product.
class CEmbreeFrame {
public:
    explicit CEmbreeFrame(const CRayTracer& tracer, CObject* head);
    ~CEmbreeFrame();
    CEmbreeFrame(const CEmbreeFrame&) = delete;
    CEmbreeFrame& operator=(const CEmbreeFrame&) = delete;

    enum class CMode { singleRays, packetsOf8 };

    // The whole frame, rows shared among threads as renderBand shares them.
    CRendering render(const CCamera& camera, int width, int height, int threads,
                      CMode mode = CMode::singleRays) const;

private:
    struct CState;
    std::unique_ptr<CState> state;
};
