#include "batch/ranks/rankCoordinator.h"

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <new>
#include <optional>
#include <ostream>
#include <thread>

#include "batch/ranks/bandPlan.h"
#include "batch/run/pictureOutputs.h"
#include "batch/run/settingRenderer.h"
#include "batch/ranks/localBandWorker.h"
#include "app/progressLine.h"
#include "batch/ranks/rankProtocol.h"
#include "display/frameStatistics.h"

namespace {

using namespace rankProtocol;

int countOf(const MPI_Status& status, MPI_Datatype type)
{
    int count = 0;
    MPI_Get_count(&status, type, &count);
    return count;
}

std::string receiveText(const MPI_Status& probed)
{
    std::string text(std::size_t(std::max(countOf(probed, MPI_CHAR), 1)), '\0');
    MPI_Recv(text.data(), int(text.size()), MPI_CHAR, probed.MPI_SOURCE, failed, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    text.resize(text.find('\0'));
    return text;
}

// Receives whatever message was probed, to drop it.
void discard(const MPI_Status& probed)
{
    if (probed.MPI_TAG == bandPixels) {
        std::vector<unsigned char> bytes(std::size_t(std::max(countOf(probed, MPI_UNSIGNED_CHAR), 1)));
        MPI_Recv(bytes.data(), int(bytes.size()), MPI_UNSIGNED_CHAR, probed.MPI_SOURCE, bandPixels, MPI_COMM_WORLD,
                 MPI_STATUS_IGNORE);
    } else if (probed.MPI_TAG == failed) {
        receiveText(probed);
    } else {
        std::vector<long long> numbers(std::size_t(std::max(countOf(probed, MPI_LONG_LONG), 1)));
        MPI_Recv(numbers.data(), int(numbers.size()), MPI_LONG_LONG, probed.MPI_SOURCE, probed.MPI_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
}

}  // namespace

CRankCoordinator::CRankCoordinator(const CBatchSettings& runSettings, int worldRanks)
    : settings(runSettings),
      ranks(worldRanks),
      bands(frameBands(runSettings.width, runSettings.height, worldRanks, runSettings.threads)),
      participants(std::max(1, std::min(worldRanks, int(bands.size())))),
      local(std::make_unique<CLocalBandWorker>(runSettings.threads))
{
}

CRankCoordinator::~CRankCoordinator()
{
    stopRanks();
    tree.clear();
}

CSettingResult CRankCoordinator::trace(const CTreeSetting& setting, CTreeMessages treeMessages,
                                       std::ostream* frameReports, CImage* lastImage, CProgressLine* progress,
                                       CPictureOutputs& pictures)
{
    CSettingResult result = startSettingResult(setting, settings);
    result.ranks = participants;

    tree.clear();
    CObject* fence = settingFence(scene, setting, result);
    if (fence == nullptr)
        return result;

    // The other ranks build their trees while this one builds its own.
    const long long order[buildLength] = {setting.fenceSize, setting.leafSize, setting.depth};
    for (int rank = 1; rank < participants; ++rank)
        MPI_Send(order, buildLength, MPI_LONG_LONG, rank, build, MPI_COMM_WORLD);
    const bool built = buildSettingTree(fence, scene.lights(), setting, settings, treeMessages, tree, result);
    const std::string elsewhere = awaitBuilt(participants - 1);
    if (built && !elsewhere.empty()) {
        tree.clear();
        result.failure = elsewhere;
    }
    if (result.failed())
        return result;

    const CFrameTracer traceAcrossRanks = [&](CRendering& frame, CPixelCounting counting,
                                              std::atomic<int>* rowsDone) {
        frame.band = CBand::wholeFrame(settings.width, settings.height);
        frame.image = CImage(settings.width, settings.height);
        frame.threads = settings.threads;
        return traceFrame(frame, counting, rowsDone);
    };
    traceSettingFrames(traceAcrossRanks, *tree.tracer, settings, frameReports, lastImage, progress,
                       pictures.visitor(setting, fence), result);
    tree.clear();
    return result;
}

// Waits for every rank that builds; returns the first failure any reported, or "".
std::string CRankCoordinator::awaitBuilt(int workers)
{
    std::string failure;
    for (int answered = 0; answered < workers; ++answered) {
        MPI_Status probed;
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &probed);
        if (probed.MPI_TAG == failed) {
            const std::string text = receiveText(probed);
            if (failure.empty())
                failure = text;
        } else {
            discard(probed);  // built
        }
    }
    return failure;
}

// Hands out the bands of one frame and puts them together; returns why a band
// failed, after every band handed out has come back, or "".
std::string CRankCoordinator::traceFrame(CRendering& frame, CPixelCounting counting, std::atomic<int>* rowsDone)
{
    if (counting == CPixelCounting::on)
        frame.counts = CPixelCounts(settings.width, settings.height);
    std::string failure;
    std::size_t next = 0;
    int outstanding = 0;
    auto place = [&](const CRendering& band) {
        if (!addBand(frame, band) && failure.empty())
            failure = "a rank returned a band that does not fit the frame";
        frame.threads = std::min(frame.threads, band.threads);
    };
    auto handOut = [&](int rank) {
        if (next == bands.size() || !failure.empty())
            return;
        const CBand& band = bands[next++];
        ++outstanding;
        if (rank == 0) {
            local->post(tree.renderer.get(), band, counting, rowsDone);
        } else {
            const long long bandOrder[bandLength] = {band.firstRow, band.endRow,
                                                     counting == CPixelCounting::on ? 1 : 0};
            MPI_Send(bandOrder, bandLength, MPI_LONG_LONG, rank, rankProtocol::band, MPI_COMM_WORLD);
        }
    };
    // The rest of a band whose bandDone message has been probed.
    auto receive = [&](const MPI_Status& probed) {
        const int source = probed.MPI_SOURCE;
        long long done[bandDoneLength] = {};
        MPI_Recv(done, bandDoneLength, MPI_LONG_LONG, source, bandDone, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
        CRendering band;
        band.band = {settings.width, settings.height, int(done[0]), int(done[1])};
        band.threads = int(done[2]);
        band.statistics.shadeRays = done[3];
        band.statistics.shadowTestRays = done[4];
        band.statistics.intersectionTests = done[5];
        band.statistics.leafsVisited = done[6];
        const int rows = std::max(band.band.rows(), 0);
        band.image = CImage(settings.width, rows);
        MPI_Status received;
        MPI_Recv(band.image.rgb.data(), int(band.image.rgb.size()), MPI_UNSIGNED_CHAR, source, bandPixels,
                 MPI_COMM_WORLD, &received);
        bool whole = countOf(received, MPI_UNSIGNED_CHAR) == int(band.image.rgb.size());
        if (counting == CPixelCounting::on) {
            band.counts = CPixelCounts(settings.width, rows);
            for (std::vector<long long>* counts : {&band.counts.leafsVisited, &band.counts.intersectionTests}) {
                MPI_Recv(counts->data(), int(counts->size()), MPI_LONG_LONG, source, bandCounts, MPI_COMM_WORLD,
                         &received);
                whole = whole && countOf(received, MPI_LONG_LONG) == int(counts->size());
            }
        }
        if (!whole)
            band.band.endRow = -1;  // does not fit: addBand refuses it
        if (rowsDone != nullptr)
            *rowsDone += rows;
        return band;
    };

    for (int rank = 0; rank < participants; ++rank)
        handOut(rank);
    while (outstanding > 0) {
        bool progressed = false;
        int arrived = 0;
        MPI_Status probed;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &probed);
        if (arrived) {
            progressed = true;
            --outstanding;
            if (probed.MPI_TAG == bandDone) {
                place(receive(probed));
            } else {
                const std::string text = probed.MPI_TAG == failed ? receiveText(probed) : std::string();
                if (probed.MPI_TAG != failed)
                    discard(probed);
                if (failure.empty())
                    failure = text.empty() ? "a rank sent a message out of turn" : text;
            }
            handOut(probed.MPI_SOURCE);
        }
        std::optional<CRendering> own;
        bool ownFailed = false;
        try {
            own = local->takeResult();
        } catch (const std::bad_alloc&) {
            ownFailed = true;
        }
        if (own || ownFailed) {
            progressed = true;
            --outstanding;
            if (own)
                place(*own);
            else if (failure.empty())
                failure = imageOutOfMemory(settings);
            handOut(0);
        }
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return failure;
}

void CRankCoordinator::finish() { stopRanks(); }

void CRankCoordinator::stopRanks()
{
    if (ranksStopped)
        return;
    ranksStopped = true;
    local->stop();
    const long long order[stopLength] = {0};
    for (int rank = 1; rank < ranks; ++rank)
        MPI_Send(order, stopLength, MPI_LONG_LONG, rank, stop, MPI_COMM_WORLD);
    // Take whatever the ranks still send, so that none waits on a send, until each says it is done.
    for (int done = 0; done < ranks - 1;) {
        MPI_Status probed;
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &probed);
        if (probed.MPI_TAG == stopped)
            ++done;
        discard(probed);
    }
    MPI_Finalize();
}
