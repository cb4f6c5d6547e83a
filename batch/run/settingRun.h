#pragma once

#include <atomic>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/settingResult.h"
#include "bsp/treeBuild.h"
#include "display/frameStatistics.h"
#include "display/image.h"
#include "display/offscreenRenderer.h"

class CSettingRenderer;
class CFenceCache;
class CObject;
class CLight;
class CProgressLine;

// Where a build's two tree messages go.
enum class CTreeMessages { toStandardOutput, discarded };

// What a caller does with a setting's tree and last frame before the tree is
// freed: draw its pictures.
using CLastFrameVisitor = std::function<void(const CSettingRenderer& tree, const CRendering& lastFrame)>;

// A result with what the settings say of every setting: its size, threads and frames.
CSettingResult startSettingResult(const CTreeSetting& setting, const CBatchSettings& settings);

// Why a frame of the settings' size could not be traced for lack of memory.
std::string imageOutOfMemory(const CBatchSettings& settings);

// How the tree of one setting is built: on the settings' threads, by its split
// rule, its messages naming the batch tool's options.
CTreeBuild settingTreeBuild(const CTreeSetting& setting, const CBatchSettings& settings);

// The setting's scene from the cache, or null with the failure in result when
// memory runs out for it (the next setting of the scene tries again).
CObject* settingFence(CFenceCache& scene, const CTreeSetting& setting, const CBatchSettings& settings,
                      CSettingResult& result);

// The tree of one setting with the renderer over it.
struct CSettingTree {
    std::unique_ptr<CSettingRenderer> renderer;

    CSettingTree();
    ~CSettingTree();
    void clear();
};

// Builds the tree of one setting over a fence chain made for setting.fenceSize
// settings.frames times into tree (each build's two messages go where
// treeMessages says) and keeps the last, with the
// median build time, the tree's size and its statistics in result. Returns false, with the
// failure in result and nothing kept, when a tree passes its budget or memory
// runs out. progress, when given, watches each build (the first one's leaves
// are what the later ones expect).
bool buildSettingTree(CObject* fence, CLight* lights, const CTreeSetting& setting, const CBatchSettings& settings,
                      CTreeMessages treeMessages, CSettingTree& tree, CSettingResult& result,
                      CProgressLine* progress = nullptr);

// Traces one whole frame into an empty rendering, counting each pixel's cost
// as counting says and finished rows in rowsDone when given. Returns why the
// frame failed, or ""; may throw std::bad_alloc.
using CFrameSource =
    std::function<std::string(CRendering& frame, CPixelCounting counting, std::atomic<int>* rowsDone)>;

// Traces settings.frames frames through traceFrame into result: the last
// frame's counts, the fewest threads, the median, fewest and most
// milliseconds of a frame, or the first failure. These frames keep no
// per-pixel counts; when the settings' outputs need them, one more frame
// keeps them, timed apart. Each timed frame's report goes to frameReports
// when it is given; the last frame's image is kept in lastImage when that is
// given; progress, when given, watches each frame; visitLastFrame, when
// given, sees the last frame and the tree.
void timeSettingFrames(const CFrameSource& traceFrame, const CSettingRenderer& tree, const CBatchSettings& settings,
                        std::ostream* frameReports, CImage* lastImage, CProgressLine* progress,
                        const CLastFrameVisitor& visitLastFrame, CSettingResult& result);

// Builds the tree of one setting over a fence chain made for setting.fenceSize
// settings.frames times (the first build's messages go where treeMessages
// says, the others' nowhere), traces settings.frames frames with the last
// tree, and frees it again; in between, the uniform lines of the settings are
// followed through the tree (see measureUniformLines). Each frame's report goes to frameReports when it
// is given; the last frame's image is kept in lastImage when that is given;
// progress, when given, watches each build and frame. One more frame keeps each pixel's
// counts when the settings' outputs need them (see timeSettingFrames);
// visitLastFrame, when given, sees the last frame and its tree. A tree past its budget, or memory running out for
// the tree or an image, gives a result with its failure set and all it built
// freed again.
CSettingResult traceSetting(CObject* fence, CLight* lights, const CTreeSetting& setting,
                            const CBatchSettings& settings, CTreeMessages treeMessages, std::ostream* frameReports,
                            CImage* lastImage, CProgressLine* progress = nullptr,
                            const CLastFrameVisitor& visitLastFrame = nullptr);
