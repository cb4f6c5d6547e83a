#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "output/outputTarget.h"
#include "scenes/sceneChoice.h"
#include "batch/files/imageFile.h"
#include "batch/options/costRange.h"
#include "batch/options/treeView.h"
#include "bsp/splitRule.h"
#include "display/camera.h"
#include "display/countScale.h"
#include "scenes/modelScenes.h"

// Everything RayTracerBatch reads from its command line.
struct CBatchSettings {
    CCamera camera = startCamera();  // the window's view as it starts, or as --eye, --look-at and --fov set it
    // --eye, --look-at, --fov and --light as given; a scene takes its own for those not given.
    std::optional<std::array<float, 3>> eye, lookAt, light;
    std::optional<float> fov;
    int width = 300;
    int height = 200;
    std::vector<int> fenceSizes{500};
    std::string countOption = "--fence";  // as the scene's count was spelt, for messages
    std::vector<int> leafSizes{5};
    std::vector<int> depths{20};
    bool automaticDepth = false;  // --depth auto: each setting's depth from its object count
    // Whether the command line gave --leaf and --depth; where it did not, a
    // sah setting takes leaf 1 and the automatic depth (see sweepSettings).
    bool leafGiven = false;
    bool depthGiven = false;
    std::vector<CSceneKind> scenes{CSceneKind::fence};
    std::string sceneList;    // --scene as given, read once every option is known
    std::string sceneOption;  // as --scene was spelt, when given
    bool modelLog = false;    // Assimp's own messages while it reads a model
    std::uint32_t seed = 1;
    std::vector<CSplitRule::CKind> splits{CSplitRule::CKind::midpoint};
    CSahCosts sahCosts;
    int frames = 3;  // builds and frames per setting, for a median and its spread
    long long uniformRays = 100000;  // lines through the root box per setting; 0 for none
    int threads = 1;  // the parser starts from the machine's hardware threads
    std::string imagePath;
    CImageFormat imageFormat = CImageFormat::png;  // from the name's extension, or PNG for --png
    std::string imageOption;                       // as it was spelt (-o, --output or --png), for messages
    std::string csvPath;
    std::string plotPath;
    int plotTimeLimit = 60;  // seconds gnuplot may take before it is ended
    bool reference = false;  // the reference pixel loop instead of the packet tracer
    std::string kernel;      // the packet kernel's name (--kernel), or empty for the widest the processor runs
    std::string costImagePrefix;   // PREFIX-leafs.png, PREFIX-tests.png and their counts as CSV
    std::string differencePrefix;  // the same for the change between two settings
    CCountScale costScale = CCountScale::logarithmic;
    CCostRange costRange = CCostRange::sweep;
    std::string treeImagePath;
    CTreeView treeView = CTreeView::camera;
    std::string reportDirectory;
    std::string commandLine;  // as typed, each argument shell-quoted where it needs it, for the report
    bool quiet = false;  // nothing on either stream but errors
    bool help = false;
    bool version = false;

    // More than one tree setting: the results become a table.
    bool isSweep() const { return settingCount() > 1; }
    // A model has one count, its triangles', whatever the counts asked for.
    std::size_t settingCount() const
    {
        std::size_t counted = 0;
        for (const CSceneKind scene : scenes)
            counted += isModelScene(scene) ? 1 : fenceSizes.size();
        return counted * leafSizes.size() * depths.size() * splits.size();
    }
    // An output goes to standard output ("-"), so all text goes to the error stream.
    bool writesStandardOutput() const
    {
        return imagePath == standardOutputName || csvPath == standardOutputName || plotPath == standardOutputName;
    }
    // Some output shows the uniform lines' counts: the table, the CSV or the report.
    bool showsUniformLines() const
    {
        return uniformRays > 0 && (isSweep() || !csvPath.empty() || !reportDirectory.empty());
    }
    // Some output needs each pixel's leaf visits and tests.
    bool needsPixelCounts() const
    {
        return !costImagePrefix.empty() || !differencePrefix.empty() || !reportDirectory.empty();
    }
};

// Limits that keep one run within memory and a sweep within reason.
constexpr int maxBatchImageSide = 16384;
constexpr int maxBatchThreads = 1024;
constexpr int maxBatchFrames = 100000;
constexpr int maxUniformRays = 100000000;
constexpr int maxPlotTimeLimit = 86400;
constexpr std::size_t maxListValues = 10000;
constexpr std::size_t maxSweepSettings = 1000000;
