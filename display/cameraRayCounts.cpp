/*
 * Measures the traversal cost of a frame's camera rays by intersecting them without shading. Rows
 * are dealt out in turn to the workers, of which the calling thread is one. Each worker tallies
 * into a local value and stores it in its own element of parts, so no lock is needed; the sums are
 * made after the joins.
 */
#include "display/cameraRayCounts.h"

#include <thread>
#include <vector>

#include "bsp/bspLeaf.h"
#include "display/camera.h"
#include "tracer/rayTracer.h"

namespace {

// Rows first, first + step, ... of the frame.
CCameraRayCounts countRows(const CCamera& camera, CRayTracer& tracer, const CFrame& frame, int first, int step)
{
    CCameraRayCounts counts;
    // Interleaving spreads costly regions of the picture: with 10 rows and 4 workers, worker 1
    // takes rows 1, 5 and 9.
    for (int row = first; row < frame.rows; row += step) {
        for (int column = 0; column < frame.cols; ++column) {
            CRay ray(camera.eye, camera.pixelDirection(frame, column, row));
            CHitList hits;
            // Both readings must be on the thread that intersects, with nothing else traced
            // between them.
            const CTraversalCounts before = traversalCounts();
            tracer.intersect(ray, hits);
            const CTraversalCounts after = traversalCounts();
            ++counts.rays;
            // The comparison adds 1 or 0, however many leaves the ray visited.
            counts.raysThroughBox += after.leafsVisited > before.leafsVisited;
            counts.leafsVisited += after.leafsVisited - before.leafsVisited;
            counts.intersectionTests += after.intersectionTests - before.intersectionTests;
        }
    }
    return counts;
}

}  // namespace

CCameraRayCounts countCameraRays(const CCamera& camera, CRayTracer& tracer, int width, int height, int threads)
{
    const CFrame frame = makeFrame(camera.fov, width, height);
    const int workers = threads < 1 ? 1 : threads > height ? height : threads;
    std::vector<CCameraRayCounts> parts(static_cast<std::size_t>(workers));
    std::vector<std::thread> running;
    const auto joinAll = [&running] {
        for (std::thread& worker : running)
            worker.join();
    };
    try {
        for (int t = 1; t < workers; ++t)
            running.emplace_back([&, t] { parts[std::size_t(t)] = countRows(camera, tracer, frame, t, workers); });
    } catch (...) {
        // Threads already started must be joined before the exception leaves: destroying a
        // joinable std::thread ends the program, and they still use parts.
        joinAll();
        throw;
    }
    parts[0] = countRows(camera, tracer, frame, 0, workers);
    joinAll();
    CCameraRayCounts total;
    for (const CCameraRayCounts& part : parts) {
        total.rays += part.rays;
        total.raysThroughBox += part.raysThroughBox;
        total.leafsVisited += part.leafsVisited;
        total.intersectionTests += part.intersectionTests;
    }
    return total;
}
