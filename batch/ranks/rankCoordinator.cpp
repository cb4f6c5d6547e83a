#include "batch/ranks/rankCoordinator.h"

#include <mpi.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "batch/ranks/bandPlan.h"
#include "batch/run/pictureOutputs.h"
#include "batch/run/settingRenderer.h"
#include "batch/run/settingUniformLines.h"
#include "batch/ranks/localBandWorker.h"
#include "output/progressLine.h"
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

void sendOrder(const COrder& order, int rank, CTag tag)
{
    MPI_Send(order.data(), orderLength, MPI_LONG_LONG, rank, mpiTag(tag), MPI_COMM_WORLD);
}

std::string receiveFailure(const MPI_Status& probed)
{
    std::vector<char> bytes(std::size_t(std::max(countOf(probed, MPI_CHAR), 1)));
    MPI_Recv(bytes.data(), int(bytes.size()), MPI_CHAR, probed.MPI_SOURCE, mpiTag(CTag::failed), MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    return decodeFailure(bytes);
}

// Receives whatever message was probed, to drop it.
void discard(const MPI_Status& probed)
{
    const CTag tag = tagOf(probed.MPI_TAG);
    if (tag == CTag::bandPixels) {
        std::vector<unsigned char> bytes(std::size_t(std::max(countOf(probed, MPI_UNSIGNED_CHAR), 1)));
        MPI_Recv(bytes.data(), int(bytes.size()), MPI_UNSIGNED_CHAR, probed.MPI_SOURCE, probed.MPI_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    } else if (tag == CTag::failed) {
        receiveFailure(probed);
    } else {
        std::vector<long long> numbers(std::size_t(std::max(countOf(probed, MPI_LONG_LONG), 1)));
        MPI_Recv(numbers.data(), int(numbers.size()), MPI_LONG_LONG, probed.MPI_SOURCE, probed.MPI_TAG,
                 MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    }
}

// The rest of a band whose bandDone message has been probed: its pixels, and
// its counts when counting. A band whose parts are not all of its size has
// an end row of -1, which addBand refuses.
CRendering receiveBand(const MPI_Status& probed, int width, int height, CPixelCounting counting)
{
    const int source = probed.MPI_SOURCE;
    CBandDone done{};
    MPI_Recv(done.data(), bandDoneLength, MPI_LONG_LONG, source, mpiTag(CTag::bandDone), MPI_COMM_WORLD,
             MPI_STATUS_IGNORE);
    CRendering band = decodeBandDone(done, width, height, counting);
    MPI_Status received;
    MPI_Recv(band.image.rgb.data(), int(band.image.rgb.size()), MPI_UNSIGNED_CHAR, source, mpiTag(CTag::bandPixels),
             MPI_COMM_WORLD, &received);
    bool whole = countOf(received, MPI_UNSIGNED_CHAR) == int(band.image.rgb.size());
    if (counting == CPixelCounting::on) {
        for (CCountVector* counts : band.counts.vectors()) {
            MPI_Recv(counts->data(), int(counts->size()), MPI_LONG_LONG, source, mpiTag(CTag::bandCounts),
                     MPI_COMM_WORLD, &received);
            whole = whole && countOf(received, MPI_LONG_LONG) == int(counts->size());
        }
    }
    if (!whole)
        band.band.endRow = -1;
    return band;
}

// One frame being put together from its bands: how many have been handed
// out and how many are still out, and the first failure any of them met.
struct CFrameInHand {
    CRendering& frame;
    CPixelCounting counting;
    std::atomic<int>* rowsDone;
    std::string failure;
    std::size_t next = 0;
    int outstanding = 0;

    void fail(const std::string& why)
    {
        if (failure.empty())
            failure = why;
    }

    void place(const CRendering& band)
    {
        if (!addBand(frame, band))
            fail("a rank returned a band that does not fit the frame");
        frame.threads = std::min(frame.threads, band.threads);
    }
};

// What a rank answered for its band, probed: the band placed in the frame,
// or why it has none.
void takeRankAnswer(CFrameInHand& hand, const MPI_Status& probed, int width, int height)
{
    --hand.outstanding;
    const CTag tag = tagOf(probed.MPI_TAG);
    if (tag == CTag::bandDone) {
        const CRendering band = receiveBand(probed, width, height, hand.counting);
        if (hand.rowsDone != nullptr)
            *hand.rowsDone += band.image.height;
        hand.place(band);
        return;
    }
    const std::string text = tag == CTag::failed ? receiveFailure(probed) : std::string();
    if (tag != CTag::failed)
        discard(probed);
    hand.fail(text.empty() ? "a rank sent a message out of turn" : text);
}

// The band this process traced itself, once it is done: placed in the frame,
// or the failure of running out of memory for it. Returns whether one was done.
bool takeOwnBand(CFrameInHand& hand, CLocalBandWorker& local, const CBatchSettings& settings)
{
    std::optional<CRendering> own;
    bool ownFailed = false;
    try {
        own = local.takeResult();
    } catch (const std::bad_alloc&) {
        ownFailed = true;
    }
    if (!own && !ownFailed)
        return false;
    --hand.outstanding;
    if (own)
        hand.place(*own);
    else
        hand.fail(imageOutOfMemory(settings));
    return true;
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
    CObject* fence = settingFence(scene, setting, settings, result);
    if (fence == nullptr)
        return result;

    // The other ranks build their trees while this one builds its own.
    for (int rank = 1; rank < participants; ++rank)
        sendOrder(encodeBuild(setting), rank, CTag::build);
    const bool built = buildSettingTree(fence, scene.lights(), setting, settings, treeMessages, tree, result, progress);
    const std::string elsewhere = awaitBuilt(participants - 1);
    if (built && !elsewhere.empty()) {
        tree.clear();
        result.failure = elsewhere;
    }
    // The lines are followed here alone, where the tree stands, as one process follows them.
    if (!result.failed() && !measureUniformLines(fence, scene.lights(), setting, settings, *tree.renderer, result))
        tree.clear();
    if (result.failed())
        return result;

    const CFrameSource frameAcrossRanks = [&](CRendering& frame, CPixelCounting counting,
                                              std::atomic<int>* rowsDone) {
        frame.band = CBand::wholeFrame(settings.width, settings.height);
        frame.image = CImage(settings.width, settings.height);
        frame.threads = settings.threads;
        return traceFrame(frame, counting, rowsDone);
    };
    timeSettingFrames(frameAcrossRanks, *tree.renderer, settings, frameReports, lastImage, progress,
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
        if (tagOf(probed.MPI_TAG) == CTag::failed) {
            const std::string text = receiveFailure(probed);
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
    CFrameInHand hand{frame, counting, rowsDone, {}};
    auto handOut = [&](int rank) {
        if (hand.next == bands.size() || !hand.failure.empty())
            return;
        const CBand& band = bands[hand.next++];
        ++hand.outstanding;
        if (rank == 0)
            local->post(tree.renderer.get(), band, counting, rowsDone);
        else
            sendOrder(encodeBand({band, counting}), rank, CTag::band);
    };

    for (int rank = 0; rank < participants; ++rank)
        handOut(rank);
    while (hand.outstanding > 0) {
        bool progressed = false;
        int arrived = 0;
        MPI_Status probed;
        MPI_Iprobe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &arrived, &probed);
        if (arrived) {
            progressed = true;
            takeRankAnswer(hand, probed, settings.width, settings.height);
            handOut(probed.MPI_SOURCE);
        }
        if (takeOwnBand(hand, *local, settings)) {
            progressed = true;
            handOut(0);
        }
        if (!progressed)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return hand.failure;
}

void CRankCoordinator::finish() { stopRanks(); }

void CRankCoordinator::stopRanks()
{
    if (ranksStopped)
        return;
    ranksStopped = true;
    local->stop();
    for (int rank = 1; rank < ranks; ++rank)
        sendOrder(encodeStop(0), rank, CTag::stop);
    // Take whatever the ranks still send, so that none waits on a send, until each says it is done.
    for (int done = 0; done < ranks - 1;) {
        MPI_Status probed;
        MPI_Probe(MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &probed);
        if (tagOf(probed.MPI_TAG) == CTag::stopped)
            ++done;
        discard(probed);
    }
    MPI_Finalize();
}
