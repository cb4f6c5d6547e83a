/*
 * Serves one MPI rank that takes orders from the coordinator until told to stop. The tag of each
 * message selects the work: a build order replaces the scene, a band order traces rows with the
 * scene last built, and a stop order carries the exit status. A build is answered by one flag or a
 * failure text, a band by its totals, pixels and perhaps counts, or by a failure text. The tree
 * stays in place between orders, so many bands can follow one build.
 */
#include "app/batch/rankWorker.h"

#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <new>
#include <string>

#include "app/batch/batchRenderer.h"
#include "app/batch/rankProtocol.h"
#include "app/scene.h"
#include "app/silentStandardOutput.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeTooLarge.h"
#include "tracer/rayTracer.h"

namespace {

using namespace rankProtocol;

void sendFlag(int tag)
{
    const long long one = 1;
    MPI_Send(&one, 1, MPI_LONG_LONG, coordinator, tag, MPI_COMM_WORLD);
}

void sendFailure(const std::string& text)
{
    // The extra character is the terminating null, so the text arrives as a complete C string.
    MPI_Send(text.c_str(), int(text.size()) + 1, MPI_CHAR, coordinator, failed, MPI_COMM_WORLD);
}

// Nothing this rank prints reaches the user; rank 0 writes everything.
void silenceStandardOutput()
{
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
        dup2(devNull, STDOUT_FILENO);
        close(devNull);
    }
}

// One rank's scene: the fence of the last size asked for, and the tree and
// renderer of the last setting, kept until the next setting comes.
class CWorker {
public:
    explicit CWorker(const CBatchSettings& runSettings) : settings(runSettings), lights(buildLights()) {}
    ~CWorker()
    {
        // The renderer was given the tracer's pointer, and the tracer the fence and lights, so
        // they go in the reverse order of their making.
        renderer.reset();
        tracer.reset();
        freeFence(fence);
        delete[] lights;
    }
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // Builds as one process builds, and answers built or why it failed.
    void build(const long long* order)
    {
        // The old tree goes first, since the fence it was built from may be freed below and two
        // trees need not fit in memory together.
        renderer.reset();
        tracer.reset();
        std::string failure;
        try {
            const int fenceSize = int(order[0]);
            if (fence == nullptr || fenceSize != builtFenceSize) {
                freeFence(fence);
                // Cleared before building, so that if buildFence throws, the destructor does not
                // free the old fence again and the next order builds a new one.
                fence = nullptr;
                fence = buildFence(fenceSize);
                builtFenceSize = fenceSize;
            }
            numLeafs = 0;
            numObjInLeafs = 0;
            CSilentStandardOutput silence;
            tracer.reset(new CRayTracer(fence, 1, lights, int(order[1]), int(order[2])));
            renderer = std::make_unique<CBatchRenderer>(tracer.get(), settings.reference);
        } catch (const CTreeTooLarge& tooLarge) {
            failure = tooLarge.what();
        } catch (const std::bad_alloc&) {
            failure = "out of memory while building the BSP tree";
        }
        if (!failure.empty()) {
            // The tracer may exist even though making the renderer failed. With both gone, a later
            // band order is answered with a failure.
            renderer.reset();
            tracer.reset();
            sendFailure(failure);
            return;
        }
        sendFlag(built);
    }

    // Traces the band and sends it, or why it could not be traced.
    void trace(const long long* order)
    {
        const CBand rows{settings.width, settings.height, int(order[0]), int(order[1])};
        const CPixelCounting counting = order[2] != 0 ? CPixelCounting::on : CPixelCounting::off;
        CRendering band;
        try {
            // Without a successful build there is nothing to trace with, so this takes the same
            // way out as a failed allocation.
            if (!renderer)
                throw std::bad_alloc();
            band = renderer->renderBand(rows, settings.threads, counting);
        } catch (const std::bad_alloc&) {
            sendFailure("out of memory for a " + std::to_string(settings.width) + "x" +
                        std::to_string(settings.height) + " image");
            return;
        }
        // The third entry tells the receiver whether the two count messages follow the pixels.
        const long long done[bandDoneLength] = {band.band.firstRow,
                                                band.band.endRow,
                                                band.counts.empty() ? 0 : 1,
                                                band.threads,
                                                band.statistics.shadeRays,
                                                band.statistics.shadowTestRays,
                                                band.statistics.intersectionTests,
                                                band.statistics.leafsVisited};
        MPI_Send(done, bandDoneLength, MPI_LONG_LONG, coordinator, bandDone, MPI_COMM_WORLD);
        MPI_Send(band.image.rgb.data(), int(band.image.rgb.size()), MPI_UNSIGNED_CHAR, coordinator, bandPixels,
                 MPI_COMM_WORLD);
        if (!band.counts.empty()) {
            // Both count messages carry the same tag. MPI keeps messages from one sender in order,
            // so leaf visits arrive before intersection tests.
            MPI_Send(band.counts.leafsVisited.data(), int(band.counts.leafsVisited.size()), MPI_LONG_LONG,
                     coordinator, bandCounts, MPI_COMM_WORLD);
            MPI_Send(band.counts.intersectionTests.data(), int(band.counts.intersectionTests.size()), MPI_LONG_LONG,
                     coordinator, bandCounts, MPI_COMM_WORLD);
        }
    }

private:
    // Held by reference, so the settings must outlive the worker.
    const CBatchSettings& settings;
    CLight* lights;
    CObject* fence = nullptr;
    int builtFenceSize = 0;
    std::unique_ptr<CRayTracer> tracer;
    std::unique_ptr<CBatchRenderer> renderer;
};

}  // namespace

int runRankWorker(const CBatchSettings& settings)
{
    silenceStandardOutput();
    int exitStatus = 0;
    {
        // The inner scope destroys the worker, and frees its scene, before the rank reports that
        // it has stopped.
        CWorker worker(settings);
        for (;;) {
            // Zeroed for each message, so entries a shorter order does not fill read as 0.
            long long order[longestOrder] = {};
            MPI_Status status;
            MPI_Recv(order, longestOrder, MPI_LONG_LONG, coordinator, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
            if (status.MPI_TAG == build) {
                worker.build(order);
            } else if (status.MPI_TAG == band) {
                worker.trace(order);
            } else if (status.MPI_TAG == stop) {
                exitStatus = int(order[0]);
                break;
            }
        }
    }
    sendFlag(stopped);
    MPI_Finalize();
    return exitStatus;
}
