#pragma once

#include <functional>
#include <string>
#include <vector>

#include "batch/files/imageFile.h"
#include "batch/files/outputCheck.h"
#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"
#include "display/costMap.h"

// Every file a run writes, named in one place: the check before the run walks
// them all, and the writers take their names from here. A setting's names are
// made when asked for, so that a long sweep holds no list of them.

// A pair of count pictures (cost or difference) and their counts as CSV.
struct CCountFiles {
    std::string leafsPicture;
    std::string leafsCounts;
    std::string testsPicture;
    std::string testsCounts;
    CImageFormat format = CImageFormat::png;
    // The time per pixel, for --cost-image alone; empty elsewhere.
    std::string timePicture;
    std::string timeCounts;

    std::vector<std::string> paths() const
    {
        return {leafsPicture, leafsCounts, testsPicture, testsCounts, timePicture, timeCounts};
    }
    const std::string& picture(CCostCounter counter) const
    {
        return counter == CCostCounter::leafsVisited        ? leafsPicture
               : counter == CCostCounter::intersectionTests ? testsPicture
                                                            : timePicture;
    }
    const std::string& counts(CCostCounter counter) const
    {
        return counter == CCostCounter::leafsVisited        ? leafsCounts
               : counter == CCostCounter::intersectionTests ? testsCounts
                                                            : timeCounts;
    }
};

// A tree picture and its cells as CSV.
struct CTreeFiles {
    std::string picture;
    std::string cells;
    CImageFormat format = CImageFormat::png;
};

// One setting's files; empty names where the run asks for none.
struct CSettingFiles {
    CCountFiles cost;         // --cost-image
    CTreeFiles tree;          // --tree-image
    std::string reportImage;  // the rest lie in the report's folder
    CCountFiles reportCost;
    CTreeFiles reportTree;

    // The files in the report's folder.
    std::vector<std::string> reportPaths() const;
};

class CRunOutputs {
public:
    explicit CRunOutputs(const CBatchSettings& runSettings);

    CSettingFiles settingFiles(const CTreeSetting& setting) const;
    CCountFiles difference() const;                   // --diff-image
    CCountFiles reportDifference() const;             // its copy beside the report page
    std::string reportPlot() const;                   // a sweep's report
    std::string reportPage() const;                   // --report
    const std::string& reportFolder() const { return folder; }
    // The report's files of no one setting: the difference's copy, the plot, the page.
    std::vector<std::string> reportPaths() const;

    // Calls take with every file of the run, its option, and whether its
    // folder is the report's, made only when the run starts.
    using CTaker = std::function<void(const std::string& option, const std::string& path, bool inReportFolder)>;
    void forEach(const CTaker& take) const;
    // The same in two parts: the files of no one setting, then each setting's.
    void forEachOfNoSetting(const CTaker& take) const;
    bool hasSettingFiles() const;
    void forEachOfSetting(const CTreeSetting& setting, const CTaker& take) const;

    // A sweep's files of every setting as the rules that name them around
    // their tag, found from this setting's names; and the run's tags.
    std::vector<COutputCheck::CPattern> settingPatterns(const CTreeSetting& setting) const;
    COutputCheck::CMiddles settingTags(const CTreeSetting& added) const;
    // Whether a file of this name in the report's folder is one of this run's,
    // told from the name alone, so that a long sweep gathers no list of names.
    bool isRunReportFileName(const std::string& name) const;

private:
    const CBatchSettings& settings;
    std::string folder;  // the report's, without a trailing slash

    std::string inReport(const std::string& name) const;
    bool isRunSetting(const CTreeSetting& setting) const;
};

// "f500-l5-d20": a setting in file names, led by the scene's name for another
// scene than the fence and followed by "-sah" for the heuristic's tree; the
// count's letter is the scene's ("scatter-s2000-l5-d20").
std::string settingTag(const CTreeSetting& setting);

// Whether a file of this name is one that a report of any run puts beside its
// page (of whatever settings), so that a later report may remove it; the
// names of earlier versions, whose random scenes' tags had an "f", too.
bool isReportFileName(const std::string& name);
