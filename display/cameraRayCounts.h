#pragma once

class CCamera;
class CRayTracer;

// What the camera rays of a frame cost on their own, without shading: each
// pixel's ray asked for its nearest hit as the pixel loop asks.
struct CCameraRayCounts {
    long long rays = 0;
    long long raysThroughBox = 0;  // those that visited a leaf
    long long leafsVisited = 0;
    long long intersectionTests = 0;
};

// Every camera ray of a width x height frame, shared among threads workers;
// the counts do not depend on their number. Throws std::bad_alloc or
// std::system_error when a worker cannot be started.
CCameraRayCounts countCameraRays(const CCamera& camera, CRayTracer& tracer, int width, int height, int threads);
