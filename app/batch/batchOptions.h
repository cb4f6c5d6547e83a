#pragma once

#include <string>
#include <vector>

#include "app/batch/imageFile.h"
#include "app/batch/countScale.h"
#include "app/batch/treeView.h"

// Everything RayTracerBatch reads from its command line.
struct CBatchSettings {
    int width = 300;
    int height = 200;
    std::vector<int> fenceSizes{500};
    std::vector<int> leafSizes{5};
    std::vector<int> depths{20};
    int frames = 1;
    int threads = 1;  // the parser starts from the machine's hardware threads
    std::string imagePath;
    CImageFormat imageFormat = CImageFormat::png;  // from the name's extension, or PNG for --png
    std::string imageOption;                       // as it was spelt (-o, --output or --png), for messages
    std::string csvPath;
    std::string plotPath;
    int plotTimeLimit = 60;  // seconds gnuplot may take before it is ended
    bool reference = false;  // the reference pixel loop instead of the packet tracer
    std::string costImagePrefix;   // PREFIX-leafs.png, PREFIX-tests.png and their counts as CSV
    std::string differencePrefix;  // the same for the change between two settings
    CCountScale costScale = CCountScale::logarithmic;
    std::string treeImagePath;
    CTreeView treeView = CTreeView::camera;
    std::string reportDirectory;
    bool help = false;
    bool version = false;

    // More than one tree setting: the results become a table.
    bool isSweep() const { return fenceSizes.size() > 1 || leafSizes.size() > 1 || depths.size() > 1; }
    std::size_t settingCount() const { return fenceSizes.size() * leafSizes.size() * depths.size(); }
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
constexpr int maxPlotTimeLimit = 86400;
constexpr std::size_t maxListValues = 10000;
constexpr std::size_t maxSweepSettings = 1000000;

// The usage text printed by --help, made from the option table.
std::string batchUsage();

// "RayTracerBatch 1.2.0" and a newline, printed by --version.
std::string batchVersion();

// Reads the arguments into settings. Returns the one-line error for a bad
// option or value (without a newline), or an empty string when all is well.
std::string parseBatchOptions(int argc, const char* const* argv, CBatchSettings& settings);

// Reads a list like "1,2,5", a range "1:10" (inclusive), a range with a step
// "0:30:5" or a mix "1:3,8". Returns an error text without the option's name,
// or an empty string.
std::string parseValueList(const std::string& text, std::vector<int>& values);

enum class CIntegerText { valid, invalid, outOfRange };

// Reads one decimal integer with an optional sign and nothing after it;
// outOfRange when it is one but lies beyond int.
CIntegerText parseInteger(const std::string& text, int& value);

// The name among `names` closest to `typed` in edits (insertions, deletions,
// substitutions), when it is close enough to be a likely typo; else "".
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);
