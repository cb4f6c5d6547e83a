#include "batch/ranks/rankWorker.h"

#include <utility>

#include <fcntl.h>
#include <mpi.h>
#include <unistd.h>

#include <initializer_list>
#include <new>
#include <string>
#include <vector>

#include "batch/run/settingRenderer.h"
#include "batch/run/settingRun.h"
#include "batch/run/fenceCache.h"
#include "batch/ranks/rankBand.h"
#include "batch/ranks/rankProtocol.h"

namespace {

using namespace rankProtocol;

void sendFlag(CTag tag) { MPI_Send(flag.data(), int(flag.size()), MPI_LONG_LONG, coordinator, mpiTag(tag), MPI_COMM_WORLD); }

void sendFailure(const std::string& text)
{
    const std::vector<char> bytes = encodeFailure(text);
    MPI_Send(bytes.data(), int(bytes.size()), MPI_CHAR, coordinator, mpiTag(CTag::failed), MPI_COMM_WORLD);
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
    void build(const CTreeSetting& setting)
    {
        tree.clear();
        CSettingResult result = startSettingResult(setting, buildOnce);
        CObject* fence = settingFence(scene, setting, settings, result);
        if (fence == nullptr ||
            !buildSettingTree(fence, scene.lights(), setting, buildOnce, CTreeMessages::discarded, tree, result)) {
            sendFailure(result.failure);
            return;
        }
        sendFlag(CTag::built);
    }

    // Traces the band and sends it, or why it could not be traced.
    void trace(const CBandOrder& order)
    {
        const CPixelCounting counting = order.counting;
        const CRankBand answer = traceRankBand(tree.renderer.get(), order, settings);
        if (!answer.failure.empty()) {
            sendFailure(answer.failure);
            return;
        }
        const CRendering& band = answer.band;
        const CBandDone done = encodeBandDone(band);
        MPI_Send(done.data(), bandDoneLength, MPI_LONG_LONG, coordinator, mpiTag(CTag::bandDone), MPI_COMM_WORLD);
        MPI_Send(band.image.rgb.data(), int(band.image.rgb.size()), MPI_UNSIGNED_CHAR, coordinator,
                 mpiTag(CTag::bandPixels), MPI_COMM_WORLD);
        if (counting == CPixelCounting::on) {
            for (const CCountVector* counts : std::as_const(band.counts).vectors())
                MPI_Send(counts->data(), int(counts->size()), MPI_LONG_LONG, coordinator, mpiTag(CTag::bandCounts),
                         MPI_COMM_WORLD);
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
            COrder order{};
            MPI_Status status;
            MPI_Recv(order.data(), orderLength, MPI_LONG_LONG, coordinator, MPI_ANY_TAG, MPI_COMM_WORLD, &status);
            const CTag tag = tagOf(status.MPI_TAG);
            if (tag == CTag::build) {
                worker.build(decodeBuild(order));
            } else if (tag == CTag::band) {
                worker.trace(decodeBand(order, settings.width, settings.height));
            } else if (tag == CTag::stop) {
                exitStatus = decodeStop(order);
                break;
            }
        }
    }
    sendFlag(CTag::stopped);
    MPI_Finalize();
    return exitStatus;
}
