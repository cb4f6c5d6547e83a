#include "batch/run/runOutputs.h"

#include "batch/options/sweep.h"

namespace {

// A name without its image extension, and that extension (as given when the
// name has none: a picture's name is kept, a prefix's pictures end in .png).
struct CSplitName {
    std::string base;
    std::string extension;
};

CSplitName splitImageName(const std::string& path, const std::string& given)
{
    if (!imageFormatOf(path))
        return {path, given};
    const std::string extension = extensionOf(path);
    return {path.substr(0, path.size() - extension.size()), extension};
}

CImageFormat formatOf(const std::string& path) { return imageFormatOf(path).value_or(CImageFormat::png); }

CCountFiles countFiles(const std::string& base, const std::string& extension, CImageFormat format)
{
    return {base + "-leafs" + extension, base + "-leafs.csv", base + "-tests" + extension, base + "-tests.csv",
            format};
}

CTreeFiles treeFiles(const std::string& base, const std::string& extension, CImageFormat format)
{
    return {base + extension, base + "-cells.csv", format};
}

}  // namespace

std::string settingTag(const CTreeSetting& setting)
{
    const std::string scene = setting.scene == CSceneKind::fence ? "" : std::string(sceneKindName(setting.scene)) + "-";
    return scene + "f" + std::to_string(setting.fenceSize) + "-l" + std::to_string(setting.leafSize) + "-d" +
           std::to_string(setting.depth) + (setting.split == CSplitRule::CKind::sah ? "-sah" : "");
}

CRunOutputs::CRunOutputs(const CBatchSettings& runSettings) : settings(runSettings)
{
    folder = settings.reportDirectory;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
}

std::string CRunOutputs::inReport(const std::string& name) const { return folder + "/" + name; }

CSettingFiles CRunOutputs::settingFiles(const CTreeSetting& setting) const
{
    // In a sweep each setting's names carry its tag before the extension.
    const std::string tag = settings.isSweep() ? "-" + settingTag(setting) : "";
    CSettingFiles files;
    if (!settings.costImagePrefix.empty()) {
        const CSplitName name = splitImageName(settings.costImagePrefix, ".png");
        files.cost = countFiles(name.base + tag, name.extension, formatOf(settings.costImagePrefix));
    }
    if (!settings.treeImagePath.empty()) {
        const CSplitName name = splitImageName(settings.treeImagePath, "");
        files.tree = treeFiles(name.base + tag, name.extension, formatOf(settings.treeImagePath));
    }
    if (!folder.empty()) {
        const std::string base = inReport(settingTag(setting));
        files.reportImage = base + "-image.png";
        files.reportCost = countFiles(base, ".png", CImageFormat::png);
        files.reportTree = treeFiles(base + "-tree", ".png", CImageFormat::png);
    }
    return files;
}

CCountFiles CRunOutputs::difference() const
{
    if (settings.differencePrefix.empty())
        return {};
    const CSplitName name = splitImageName(settings.differencePrefix, ".png");
    return countFiles(name.base, name.extension, formatOf(settings.differencePrefix));
}

CCountFiles CRunOutputs::reportDifference() const
{
    if (folder.empty() || settings.differencePrefix.empty())
        return {};
    return countFiles(inReport("difference"), ".png", CImageFormat::png);
}

std::string CRunOutputs::reportPlot() const { return folder.empty() || !settings.isSweep() ? "" : inReport("plot.png"); }

std::string CRunOutputs::reportPage() const { return folder.empty() ? "" : inReport("index.html"); }

void CRunOutputs::forEach(const CTaker& take) const
{
    const auto some = [&](const std::string& option, const std::string& path, bool inReportFolder = false) {
        if (!path.empty())
            take(option, path, inReportFolder);
    };
    const auto counts = [&](const std::string& option, const CCountFiles& files, bool inReportFolder = false) {
        for (const std::string* path : {&files.leafsPicture, &files.leafsCounts, &files.testsPicture, &files.testsCounts})
            some(option, *path, inReportFolder);
    };
    some(settings.imageOption, settings.imagePath);
    some("--csv", settings.csvPath);
    some("--plot", settings.plotPath);
    counts("--diff-image", difference());
    counts("--report", reportDifference(), true);
    some("--report", reportPlot(), true);
    some("--report", reportPage(), true);

    const bool perSetting = !settings.costImagePrefix.empty() || !settings.treeImagePath.empty() || !folder.empty();
    if (!perSetting)
        return;
    for (const CTreeSetting& setting : sweepSettings(settings)) {
        const CSettingFiles files = settingFiles(setting);
        counts("--cost-image", files.cost);
        some("--tree-image", files.tree.picture);
        some("--tree-image", files.tree.cells);
        some("--report", files.reportImage, true);
        counts("--report", files.reportCost, true);
        some("--report", files.reportTree.picture, true);
        some("--report", files.reportTree.cells, true);
    }
}
