#include "batch/ranks/rankWorker.h"

#include <fcntl.h>
#include <unistd.h>

#include <new>
#include <string>

#include "batch/run/settingRenderer.h"
#include "batch/run/settingRun.h"
#include "batch/run/fenceCache.h"
#include "batch/ranks/rankProtocol.h"

namespace {

using namespace rankProtocol;

void sendFlag(int tag)
{
    const long long one = 1;
    MPI_Send(&one, 1, MPI_LONG_LONG, coordinator, tag, MPI_COMM_WORLD);
}

void sendFailure(const std::string& text)
{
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
    explicit CWorker(const CBatchSettings& runSettings)
        : settings(runSettings), buildOnce(runSettings)
    {
        buildOnce.frames = 1;  // rank 0 alone times the builds
    }
    CWorker(const CWorker&) = delete;
    CWorker& operator=(const CWorker&) = delete;

    // Builds as one process builds, once, and answers built or why it failed.
    void build(const long long* order)
    {
        tree.clear();
        const CTreeSetting setting{int(order[0]), int(order[1]), int(order[2])};
        CSettingResult result = startSettingResult(setting, buildOnce);
        CObject* fence = settingFence(scene, setting, result);
        if (fence == nullptr ||
            !buildSettingTree(fence, scene.lights(), setting, buildOnce, CTreeMessages::discarded, tree, result)) {
            sendFailure(result.failure);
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
            if (!tree.renderer)
                throw std::bad_alloc();
            band = tree.renderer->renderBand(rows, settings.threads, counting);
        } catch (const std::bad_alloc&) {
            sendFailure(imageOutOfMemory(settings));
            return;
        }
        const long long done[bandDoneLength] = {band.band.firstRow,
                                                band.band.endRow,
                                                band.threads,
                                                band.statistics.shadeRays,
                                                band.statistics.shadowTestRays,
                                                band.statistics.intersectionTests,
                                                band.statistics.leafsVisited};
        MPI_Send(done, bandDoneLength, MPI_LONG_LONG, coordinator, bandDone, MPI_COMM_WORLD);
        MPI_Send(band.image.rgb.data(), int(band.image.rgb.size()), MPI_UNSIGNED_CHAR, coordinator, bandPixels,
                 MPI_COMM_WORLD);
        if (counting == CPixelCounting::on) {
            MPI_Send(band.counts.leafsVisited.data(), int(band.counts.leafsVisited.size()), MPI_LONG_LONG,
                     coordinator, bandCounts, MPI_COMM_WORLD);
            MPI_Send(band.counts.intersectionTests.data(), int(band.counts.intersectionTests.size()), MPI_LONG_LONG,
                     coordinator, bandCounts, MPI_COMM_WORLD);
        }
    }

private:
    const CBatchSettings& settings;
    CBatchSettings buildOnce;  // the settings, building each tree once
    CFenceCache scene;
    CSettingTree tree;  // over the scene's fence
};

}  // namespace

int runRankWorker(const CBatchSettings& settings)
{
    silenceStandardOutput();
    int exitStatus = 0;
    {
        CWorker worker(settings);
        for (;;) {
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
