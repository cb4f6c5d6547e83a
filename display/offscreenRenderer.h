#pragma once

#include "display/camera.h"
#include "display/frameStatistics.h"
#include "display/image.h"

class CRayTracer;

struct CRendering {
    CImage image;
    CFrameStatistics statistics;
};

// Traces one image of width x height through the same pixel loop as the window,
// into an image buffer. Rows are shared among `threads` workers; each keeps its
// own counters, and their sum is the same for any thread count.
CRendering renderOffscreen(const CCamera& camera, CRayTracer* tracer, int width, int height, int threads);
