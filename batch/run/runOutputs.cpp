/*
 * Turns the run's settings into output file names, and reads those names back into settings. The
 * option's path or the report folder is joined with a setting's tag and a fixed ending, and an
 * empty name means the file is not asked for, so the walks and name checks skip it. In the other
 * direction, a report file's name is cut at every possible tag end, the tag is parsed, and the
 * names that setting would give are built again and compared. Both directions rest on settingTag,
 * so its spelling and its parser have to change together. The run's settings are held by reference
 * and must outlive the object.
 */
#include "batch/run/runOutputs.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <optional>

#include "output/outputTarget.h"
#include "batch/options/sweep.h"
#include "bsp/automaticDepth.h"

namespace {

// A name without its image extension, and that extension (as given when the
// name has none: a picture's name is kept, a prefix's pictures end in .png).
struct CSplitName {
    std::string base;
    std::string extension;
};

// Splitting lets a tag and an ending go in before the extension: "cost.png" becomes "cost" and
// ".png", and a sweep then writes "cost-f500-l5-d20-leafs.png". A path with no known image
// extension is kept whole as the base, dots included.
CSplitName splitImageName(const std::string& path, const std::string& given)
{
    if (!imageFormatOf(path))
        return {path, given};
    const std::string extension = extensionOf(path);
    return {path.substr(0, path.size() - extension.size()), extension};
}

// Falls back to PNG, which agrees with the ".png" that prefixes without an extension are given. A
// tree path without one keeps its bare name and still holds a PNG.
CImageFormat formatOf(const std::string& path) { return imageFormatOf(path).value_or(CImageFormat::png); }

// Leaves the two time names empty; settingFiles fills them in for --cost-image alone.
CCountFiles countFiles(const std::string& base, const std::string& extension, CImageFormat format)
{
    CCountFiles files;
    files.leafsPicture = base + "-leafs" + extension;
    files.leafsCounts = base + "-leafs.csv";
    files.testsPicture = base + "-tests" + extension;
    files.testsCounts = base + "-tests.csv";
    files.format = format;
    return files;
}

CTreeFiles treeFiles(const std::string& base, const std::string& extension, CImageFormat format)
{
    return {base + extension, base + "-cells.csv", format};
}

// Reads a number at text[at] and moves at past it.
bool readNumber(const std::string& text, std::size_t& at, int& value)
{
    const char* first = text.data() + at;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
    // A number too large for int is an error as well, and at then stays where it was.
    if (error != std::errc() || end == first)
        return false;
    at += std::size_t(end - first);
    return true;
}

// Needs at to be no further than the end of text, where compare would throw; both readers keep to
// that. A rest shorter than word compares unequal.
bool readWord(const std::string& text, std::size_t& at, const char* word)
{
    const std::size_t size = std::strlen(word);
    if (text.compare(at, size, word) != 0)
        return false;
    at += size;
    return true;
}

// The setting whose tag is text, as settingTag spells it, or none.
std::optional<CTreeSetting> settingOfTag(const std::string& text)
{
    CTreeSetting setting;
    std::size_t at = 0;
    // A model's name may hold dashes itself: the scene is the longest name that leads.
    for (std::size_t dash = text.find('-'); dash != std::string::npos; dash = text.find('-', dash + 1))
        if (sceneKindNamed(text.substr(0, dash), setting.scene))
            at = dash + 1;
    const char letter[] = {sceneCount(setting.scene).letter, '\0'};
    if (!(readWord(text, at, letter) && readNumber(text, at, setting.fenceSize) && readWord(text, at, "-l") &&
          readNumber(text, at, setting.leafSize) && readWord(text, at, "-d") && readNumber(text, at, setting.depth)))
        return std::nullopt;
    // The fields read so far may leave a rest, such as "-sah", or be spelled otherwise. Spelling
    // the setting again under each rule and comparing the whole text settles both:
    // "f500-l5-d20-sah" matches with sah, while "f0500-l5-d20" and "f500-l5-d20x" match neither
    // and give none.
    for (const CSplitRule::CKind split : {CSplitRule::CKind::midpoint, CSplitRule::CKind::sah}) {
        setting.split = split;
        if (settingTag(setting) == text)
            return setting;
    }
    return std::nullopt;
}

bool isNameOf(const std::vector<std::string>& paths, const std::string& name)
{
    for (const std::string& path : paths)
        if (!path.empty() && nameOf(path) == name)
            return true;
    return false;
}

}  // namespace

// May hold empty names, among them the two times, which a report never has; callers skip them.
std::vector<std::string> CSettingFiles::reportPaths() const
{
    std::vector<std::string> paths = reportCost.paths();
    paths.insert(paths.begin(), reportImage);
    paths.insert(paths.end(), {reportTree.picture, reportTree.cells});
    return paths;
}

bool isReportFileName(const std::string& name)
{
    // The names of a sweep's report with the difference: every name a report gives.
    CBatchSettings any;
    // A folder, two leaf sizes and a difference make the plot, the page and the difference's copy
    // all get names. The values themselves do not matter, since the copy is called "difference"
    // whatever the prefix.
    any.reportDirectory = ".";
    any.leafSizes = {1, 2};
    any.differencePrefix = "difference";
    const CRunOutputs outputs(any);
    if (isNameOf(outputs.reportPaths(), name))
        return true;
    // A setting's files are its tag and an ending.
    for (std::size_t tagEnd = 1; tagEnd < name.size(); ++tagEnd) {
        // The tag's length is not known, so each leading part is tried. In "f500-l5-d20-tree.png"
        // the part "f500-l5-d2" is a tag too, but its tree would be "f500-l5-d2-tree.png", so only
        // "f500-l5-d20" matches.
        const std::optional<CTreeSetting> setting = settingOfTag(name.substr(0, tagEnd));
        if (setting && isNameOf(outputs.settingFiles(*setting).reportPaths(), name))
            return true;
    }
    // Earlier reports gave every scene's count the fence's letter ("scatter-f2000-l5-d20-tree.png").
    const std::size_t dash = name.find('-');
    CSceneKind scene = CSceneKind::fence;
    if (dash != std::string::npos && sceneKindNamed(name.substr(0, dash), scene) && scene != CSceneKind::fence &&
        name.compare(dash, 2, "-f") == 0)
        return isReportFileName(name.substr(0, dash + 1) + sceneCount(scene).letter + name.substr(dash + 2));
    // Reached when neither today's names nor the earlier spelling fit. The earlier example is
    // respelled as "scatter-s2000-l5-d20-tree.png" and checked once more as a current name.
    return false;
}

// Whatever is changed here must be followed in settingOfTag, which accepts only this exact
// spelling, and in settingTags, which lists the characters a tag can end in.
std::string settingTag(const CTreeSetting& setting)
{
    const std::string scene = setting.scene == CSceneKind::fence ? "" : std::string(sceneKindName(setting.scene)) + "-";
    return scene + sceneCount(setting.scene).letter + std::to_string(setting.fenceSize) + "-l" + std::to_string(setting.leafSize) + "-d" +
           std::to_string(setting.depth) + (setting.split == CSplitRule::CKind::sah ? "-sah" : "");
}

CRunOutputs::CRunOutputs(const CBatchSettings& runSettings) : settings(runSettings)
{
    // "out//" becomes "out", while a lone "/" is kept so that the root does not turn into the
    // empty name that means no report.
    folder = settings.reportDirectory;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
}

// Callers first make sure that folder is not empty; otherwise the name would land in the root
// directory.
std::string CRunOutputs::inReport(const std::string& name) const { return folder + "/" + name; }

// The options' files carry the tag only in a sweep, where the settings would otherwise overwrite
// each other. The report's files always carry it: a single run may write "tree.png" and
// "tree-cells.csv", but "out/f500-l5-d20-tree.png" in the report.
CSettingFiles CRunOutputs::settingFiles(const CTreeSetting& setting) const
{
    // In a sweep each setting's names carry its tag before the extension.
    const std::string tag = settings.isSweep() ? "-" + settingTag(setting) : "";
    CSettingFiles files;
    if (!settings.costImagePrefix.empty()) {
        const CSplitName name = splitImageName(settings.costImagePrefix, ".png");
        files.cost = countFiles(name.base + tag, name.extension, formatOf(settings.costImagePrefix));
        files.cost.timePicture = name.base + tag + "-time" + name.extension;
        files.cost.timeCounts = name.base + tag + "-time.csv";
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

// The copy has a fixed name and is always PNG, whatever name and format --diff-image gave the
// original.
CCountFiles CRunOutputs::reportDifference() const
{
    if (folder.empty() || settings.differencePrefix.empty())
        return {};
    return countFiles(inReport("difference"), ".png", CImageFormat::png);
}

std::string CRunOutputs::reportPlot() const { return folder.empty() || !settings.isSweep() ? "" : inReport("plot.png"); }

std::string CRunOutputs::reportPage() const { return folder.empty() ? "" : inReport("index.html"); }

std::vector<std::string> CRunOutputs::reportPaths() const
{
    std::vector<std::string> paths = reportDifference().paths();
    paths.insert(paths.end(), {reportPlot(), reportPage()});
    return paths;
}

void CRunOutputs::forEach(const CTaker& take) const
{
    forEachOfNoSetting(take);
    // Without files per setting the sweep's settings need not be listed at all.
    if (hasSettingFiles())
        for (const CTreeSetting& setting : sweepSettings(settings))
            forEachOfSetting(setting, take);
}

void CRunOutputs::forEachOfNoSetting(const CTaker& take) const
{
    const auto some = [&](const std::string& option, const std::string& path, bool inReportFolder = false) {
        if (!path.empty())
            take(option, path, inReportFolder);
    };
    some(settings.imageOption, settings.imagePath);
    some("--csv", settings.csvPath);
    some("--plot", settings.plotPath);
    for (const std::string& path : difference().paths())
        some("--diff-image", path);
    for (const std::string& path : reportPaths())
        some("--report", path, true);
}

bool CRunOutputs::hasSettingFiles() const
{
    return !settings.costImagePrefix.empty() || !settings.treeImagePath.empty() || !folder.empty();
}

void CRunOutputs::forEachOfSetting(const CTreeSetting& setting, const CTaker& take) const
{
    const CSettingFiles files = settingFiles(setting);
    for (const std::string& path : files.cost.paths())
        if (!path.empty())
            take("--cost-image", path, false);
    for (const std::string& path : {files.tree.picture, files.tree.cells})
        if (!path.empty())
            take("--tree-image", path, false);
    for (const std::string& path : files.reportPaths())
        if (!path.empty())
            take("--report", path, true);
}

// For a sweep only: in a single run the options' names hold no tag, and the search below would
// find nothing to cut at.
std::vector<COutputCheck::CPattern> CRunOutputs::settingPatterns(const CTreeSetting& setting) const
{
    const std::string tag = settingTag(setting);
    std::vector<COutputCheck::CPattern> patterns;
    forEachOfSetting(setting, [&](const std::string& option, const std::string& path, bool inReportFolder) {
        // The tag is the last of its kind in the name: the endings after it hold no numbers.
        const std::size_t at = path.rfind(tag);
        // "cost-f500-l5-d20-leafs.png" gives "cost-" and "-leafs.png". Searching from the end
        // matters when the prefix or its folder happens to contain the same tag.
        patterns.push_back({option, path.substr(0, at), path.substr(at + tag.size()), inReportFolder});
    });
    return patterns;
}

// The accepts function keeps a pointer to this object, so the result must not be used after it is
// gone.
COutputCheck::CMiddles CRunOutputs::settingTags(const CTreeSetting& added) const
{
    COutputCheck::CMiddles tags;
    tags.accepts = [this](const std::string& text) {
        const std::optional<CTreeSetting> setting = settingOfTag(text);
        return setting && isRunSetting(*setting);
    };
    for (const CTreeSetting& setting : sweepSettings(settings))
        tags.longest = std::max(tags.longest, settingTag(setting).size());
    // A number, or the heuristic's "-sah".
    tags.lastCharacters = "0123456789h";
    tags.added = settingTag(added);
    return tags;
}

bool CRunOutputs::isRunReportFileName(const std::string& name) const
{
    if (isNameOf(reportPaths(), name))
        return true;
    if (folder.empty())
        return false;
    for (std::size_t tagEnd = 1; tagEnd < name.size(); ++tagEnd) {
        const std::optional<CTreeSetting> setting = settingOfTag(name.substr(0, tagEnd));
        // settingFiles names files for any setting, run or not, so isRunSetting has to rule out
        // files left by a run with other values.
        if (setting && isRunSetting(*setting) && isNameOf(settingFiles(*setting).reportPaths(), name))
            return true;
    }
    return false;
}

// Checks each value on its own instead of searching the list of settings. With leaf sizes 1 and 2
// given, a midpoint tag with leaf 2 passes this part and one with leaf 3 fails. It has to stay in
// step with sweepSettings, or the run's own files would not be recognised.
bool CRunOutputs::isRunSetting(const CTreeSetting& setting) const
{
    const auto among = [](const auto& values, const auto& value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    // As sweepSettings chooses them, sah's own numbers where the command line gave none.
    const bool sah = setting.split == CSplitRule::CKind::sah;
    // An automatic depth follows from the count, so it is computed again here instead of being
    // looked up in depths. The 1LL makes the sum a long long, which the largest int cannot
    // overflow.
    const bool automatic = settings.automaticDepth || (sah && !settings.depthGiven);
    const bool depth = automatic ? setting.depth == automaticTreeDepth(setting.fenceSize + 1LL)
                                 : among(settings.depths, setting.depth);
    const bool leaf = sah && !settings.leafGiven ? setting.leafSize == sahDefaultLeafSize
                                                 : among(settings.leafSizes, setting.leafSize);
    return among(settings.scenes, setting.scene) && among(modelCounts(setting.scene, settings.fenceSizes), setting.fenceSize) && leaf && depth &&
           among(settings.splits, setting.split);
}
