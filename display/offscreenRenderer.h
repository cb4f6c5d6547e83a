#pragma once

#include <atomic>
#include <functional>

#include "display/camera.h"
#include "display/frameStatistics.h"
#include "display/image.h"
#include "display/pixelCounts.h"

class CRayTracer;

// Rows [firstRow, endRow) of a width x height frame, row 0 being the bottom
// row as in the pixel loop. The whole frame is the band [0, height).
struct CBand {
    int width = 0;
    int height = 0;
    int firstRow = 0;
    int endRow = 0;

    int rows() const { return endRow - firstRow; }
    static CBand wholeFrame(int width, int height) { return {width, height, 0, height}; }
};

enum class CPixelCounting { off, on };

// What tracing a band gives: its pixels and, when asked, each pixel's counts
// (both width x band rows, top row first: the band's top row is endRow - 1),
// and the four counters summed over the band.
struct CRendering {
    CBand band;
    CImage image;
    CFrameStatistics statistics;
    CPixelCounts counts;  // empty unless counting was on
    int threads = 1;      // the workers that ran: fewer than asked when the system refused more
};

// Traces a band through the same pixel loop as the window, into image buffers.
// Rows are shared among `threads` workers; each keeps its own counters, and the
// result is the same for any thread count. A band reaching outside the frame
// is cut to it. Throws std::bad_alloc when the buffers or a worker run out of
// memory. Each finished row adds one to rowsDone when it is given, for a
// progress display.
CRendering renderBand(const CCamera& camera, CRayTracer* tracer, const CBand& band, int threads,
                      CPixelCounting counting = CPixelCounting::off, std::atomic<int>* rowsDone = nullptr);

// A pixel loop: traces rows [firstRow, endRow) of the frame into the sink and
// raises the calling thread's four counters, as CCamera::traceRows does.
using CRowTracer = std::function<void(const CFrame& frame, int firstRow, int endRow, CPixelSink& sink)>;

// The stack of each worker: the deepest tree's, for a loop that walks the tree
// by recursion (the camera's own), or a shallow one, which starts faster, for a
// loop that keeps its walk's stack elsewhere.
enum class CWorkerStack { deep, shallow };

// renderBand with another pixel loop than the camera's own: one that gives the
// reference loop's pixels and counts (the packet tracer). The camera gives the
// field of view.
CRendering renderBand(const CCamera& camera, const CRowTracer& traceRows, const CBand& band, int threads,
                      CPixelCounting counting = CPixelCounting::off, std::atomic<int>* rowsDone = nullptr,
                      CWorkerStack workerStack = CWorkerStack::deep);

// The whole frame: renderBand over [0, height).
CRendering renderOffscreen(const CCamera& camera, CRayTracer* tracer, int width, int height, int threads,
                           CPixelCounting counting = CPixelCounting::off, std::atomic<int>* rowsDone = nullptr);

// Copies a band's pixels (and counts, where both have them) into their place
// in frame, which covers the whole frame, and adds the band's counters to the
// frame's. Returns false, changing nothing, when the band is not of frame's size.
bool addBand(CRendering& frame, const CRendering& band);
