#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "batch/run/settingRunner.h"
#include "batch/run/fenceCache.h"
#include "display/offscreenRenderer.h"

class CLocalBandWorker;

// Rank 0 of an MPI run: traces each setting by handing the bands of its frames
// to whichever rank is free, itself included through a thread of its own, and
// puts the bands together into the result and image one process would make.
// Every rank builds the tree of a setting for itself; no tree is ever sent.
class CRankCoordinator : public CSettingRunner {
public:
    CRankCoordinator(const CBatchSettings& settings, int ranks);
    ~CRankCoordinator() override;
    CRankCoordinator(const CRankCoordinator&) = delete;
    CRankCoordinator& operator=(const CRankCoordinator&) = delete;

    CSettingResult trace(const CTreeSetting& setting, CTreeMessages treeMessages, std::ostream* frameReports,
                         CImage* lastImage, CProgressLine* progress, CPictureOutputs& pictures) override;

    // Stops every rank and finalizes MPI, so that no rank is left running
    // while files are written.
    void finish() override;

    bool ranked() const override { return true; }

private:
    std::string awaitBuilt(int workers);
    std::string traceFrame(CRendering& frame, CPixelCounting counting, std::atomic<int>* rowsDone);
    void stopRanks();

    const CBatchSettings& settings;
    const int ranks;
    const std::vector<CBand> bands;
    const int participants;  // rank 0 and the ranks 1 to participants - 1
    CFenceCache scene;
    CSettingTree tree;  // over the scene's fence
    std::unique_ptr<CLocalBandWorker> local;
    bool ranksStopped = false;
};
