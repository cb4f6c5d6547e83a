/*
 * Takes one setting of a sweep from start to finish. traceSetting starts a result from the
 * settings, builds the tree settings.frames times and keeps the last, follows the uniform lines
 * through it, then times the frames traced with it. Each of these steps reports through the same
 * result: a step that fails puts its reason in result.failure and the later ones are skipped, so
 * the failure has to be looked at before the figures. The fence and the lights stay the caller's,
 * while the tree belongs to a CSettingTree and is freed with it.
 */
#include "batch/run/settingRun.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "batch/options/sweptOptions.h"
#include "batch/options/sweep.h"
#include "batch/run/settingRenderer.h"
#include "batch/run/fenceCache.h"
#include "batch/run/settingUniformLines.h"
#include "output/progressLine.h"
#include "output/silentStandardOutput.h"
#include "bsp/treeStatistics.h"
#include "bsp/treeTooLarge.h"
#include "batch/options/sceneView.h"
#include "display/camera.h"
#include "display/offscreenRenderer.h"

namespace {

// The steady clock never goes backwards, so a change of the system's time during a build or frame
// cannot spoil the figure.
double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The median of some times (the middle one, or the mean of the middle two),
// the fewest and the most.
void spreadOf(std::vector<double> values, double& median, double& fewest, double& most)
{
    // With no times the three outputs keep whatever they held.
    if (values.empty())
        return;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // Sorted times 1, 2, 9 have middle 1 and give 2; 1, 2, 4, 9 have middle 2 and give 0.5 * (2 +
    // 4) = 3.
    median = values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    fewest = values.front();
    most = values.back();
}

}  // namespace

CSettingResult startSettingResult(const CTreeSetting& setting, const CBatchSettings& settings)
{
    CSettingResult result;
    result.setting = setting;
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    result.primaryRays = static_cast<long long>(settings.width) * settings.height;
    result.width = settings.width;
    result.height = settings.height;
    // The number asked for; timeSettingFrames lowers it when a frame ran on fewer.
    result.threads = settings.threads;
    result.frames = settings.frames;
    return result;
}

std::string imageOutOfMemory(const CBatchSettings& settings)
{
    return "out of memory for a " + std::to_string(settings.width) + "x" + std::to_string(settings.height) +
           " image";
}

CTreeBuild settingTreeBuild(const CTreeSetting& setting, const CBatchSettings& settings)
{
    CTreeBuild build;
    build.maxNumObjInLeaf = setting.leafSize;
    build.maxTreeDepth = setting.depth;
    build.split = splitRule(setting, settings);
    // Taken by position, so the order of sweptOptions decides which option each name stands for.
    build.names = {sweptOptions[0].option, sweptOptions[1].option, sweptOptions[2].option};
    build.threads = settings.threads;
    return build;
}

CObject* settingFence(CFenceCache& scene, const CTreeSetting& setting, const CBatchSettings& settings,
                      CSettingResult& result)
{
    scene.placeLight(settingLight(setting, settings));
    try {
        return scene.scene(sceneChoice(setting, settings));
    } catch (const std::bad_alloc&) {
        result.failure = "out of memory while building the scene";
        return nullptr;
    }
}

CSettingTree::CSettingTree() = default;

// Defined here, where CSettingRenderer is a complete type: the header only declares it, and
// unique_ptr cannot delete an incomplete one.
CSettingTree::~CSettingTree() { clear(); }

void CSettingTree::clear() { renderer.reset(); }

bool buildSettingTree(CObject* fence, CLight* lights, const CTreeSetting& setting, const CBatchSettings& settings,
                      CTreeMessages treeMessages, CSettingTree& tree, CSettingResult& result, CProgressLine* progress)
{
    // The builds are timed for their median, each from a fresh tree, and each
    // says so as the window's builds do; the last one is traced.
    std::vector<double> buildTimes;
    // 0 until a build has succeeded, so the first build has no count to expect.
    long long firstLeaves = 0;
    for (int build = 0; build < settings.frames; ++build) {
        // Frees the previous tree first, so that two never share memory and the freeing stays out
        // of the measured time.
        tree.clear();
        CTreeBuild treeBuild = settingTreeBuild(setting, settings);
        if (progress != nullptr) {
            progress->beginBuild(build + 1, settings.frames, firstLeaves);
            treeBuild.leavesMade = progress->leavesMade();
        }
        const auto buildStart = std::chrono::steady_clock::now();
        try {
            // Made only when the messages are to be dropped. It ends with the try block, on a
            // throw too, so standard output is back before a handler runs.
            std::optional<CSilentStandardOutput> silence;
            if (treeMessages == CTreeMessages::discarded)
                silence.emplace();
            tree.renderer = std::make_unique<CSettingRenderer>(fence, 1, lights, treeBuild,
                                                               settingCamera(setting, settings), settings.reference,
                                                               settings.kernel);
        } catch (const CTreeTooLarge& tooLarge) {
            result.failure = tooLarge.what();
        } catch (const std::bad_alloc&) {
            result.failure = "out of memory while building the BSP tree";
        }
        // Reached after a failed build as well, so each beginBuild gets its endPhase.
        if (progress != nullptr)
            progress->endPhase();
        if (!result.failed())
            firstLeaves = tree.renderer->totals().leaves;
        if (result.failed()) {
            tree.clear();
            return false;
        }
        buildTimes.push_back(millisecondsSince(buildStart));
    }
    spreadOf(buildTimes, result.buildMs, result.buildMinMs, result.buildMaxMs);
    // Reads the last build's renderer, so settings.frames must be at least 1: with 0 the loop
    // leaves none to ask.
    result.leaves = tree.renderer->totals().leaves;
    result.averageObjectsPerLeaf = tree.renderer->totals().averageObjectsPerLeaf();
    result.tree = treeStatistics(tree.renderer->cells(), settings.sahCosts);
    result.packetBytes = tree.renderer->packetBytes();
    return true;
}

void timeSettingFrames(const CFrameSource& traceFrame, const CSettingRenderer& tree, const CBatchSettings& settings,
                        std::ostream* frameReports, CImage* lastImage, CProgressLine* progress,
                        const CLastFrameVisitor& visitLastFrame, CSettingResult& result)
{
    // Keeping each pixel's counts costs time of its own, so the timed frames keep
    // none; when an output needs them, one more frame keeps them, timed apart,
    // and gives the pictures. Its counts and pixels are those of every frame.
    const bool countedFrame = settings.needsPixelCounts();
    // With 3 frames and pixel counts wanted, total is 4: frames 0 to 2 are timed and frame 3 is
    // the counted one. Without counts the index never reaches settings.frames, so no frame is
    // counted.
    const int total = settings.frames + (countedFrame ? 1 : 0);
    std::vector<double> frameTimes;
    for (int frame = 0; frame < total; ++frame) {
        const bool counted = frame == settings.frames;
        if (progress != nullptr)
            progress->beginFrame(frame + 1, total, settings.height);
        const auto frameStart = std::chrono::steady_clock::now();
        CRendering rendering;
        std::string failure;
        try {
            failure = traceFrame(rendering, counted ? CPixelCounting::on : CPixelCounting::off,
                                 progress != nullptr ? progress->rowsDone() : nullptr);
        } catch (const std::bad_alloc&) {
            // Turns the exception into the same kind of text traceFrame returns, so the one check
            // below serves both.
            failure = imageOutOfMemory(settings);
        }
        // Read before the progress line, the report and the visitor run, which keeps their cost
        // out of the frame's time.
        const double ms = millisecondsSince(frameStart);
        if (counted)
            result.countedFrameMs = ms;
        else
            frameTimes.push_back(ms);
        if (progress != nullptr)
            progress->endFrame();
        // The first failure ends the run: the median, the visitor and lastImage are all left out,
        // though figures of earlier frames stay in result.
        if (!failure.empty()) {
            result.failure = failure;
            return;
        }
        result.statistics = rendering.statistics;
        // Asked for 8 threads, with frames that ran on 8, 6 and 8, the result says 6.
        result.threads = std::min(result.threads, rendering.threads);
        if (frameReports != nullptr && !counted)
            printFrameReport(*frameReports, rendering.statistics);
        if (frame + 1 == total) {
            // The visitor must come before the image is moved out below, or it would see a
            // rendering without its picture.
            if (visitLastFrame)
                visitLastFrame(tree, rendering);
            if (lastImage != nullptr)
                *lastImage = std::move(rendering.image);
        }
    }
    // The counted frame is not among these times; its own is in countedFrameMs.
    spreadOf(frameTimes, result.frameMs, result.frameMinMs, result.frameMaxMs);
}

CSettingResult traceSetting(CObject* fence, CLight* lights, const CTreeSetting& setting,
                            const CBatchSettings& settings, CTreeMessages treeMessages, std::ostream* frameReports,
                            CImage* lastImage, CProgressLine* progress, const CLastFrameVisitor& visitLastFrame)
{
    CSettingResult result = startSettingResult(setting, settings);
    CSettingTree tree;
    if (!buildSettingTree(fence, lights, setting, settings, treeMessages, tree, result, progress))
        return result;
    const CSettingRenderer& renderer = *tree.renderer;
    // Done between the builds and the frames, so neither timing includes it.
    if (!measureUniformLines(fence, lights, setting, settings, renderer, result)) {
        tree.clear();
        return result;
    }
    // A frame traced in this process has no failure text to give; running out of memory arrives as
    // an exception, which timeSettingFrames catches. The captured references hold because the
    // lambda is only called before this function returns.
    const CFrameSource frameHere = [&](CRendering& frame, CPixelCounting counting, std::atomic<int>* rowsDone) {
        frame = renderer.renderFrame(settings.width, settings.height, settings.threads, counting, rowsDone);
        return std::string();
    };
    timeSettingFrames(frameHere, renderer, settings, frameReports, lastImage, progress, visitLastFrame, result);
    return result;
}
