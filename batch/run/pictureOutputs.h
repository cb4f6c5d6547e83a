#pragma once

#include <optional>
#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/run/keptCounts.h"
#include "batch/run/runOutputs.h"
#include "batch/run/ruleTrees.h"
#include "batch/run/settingPictures.h"
#include "batch/run/settingRun.h"
#include "batch/report/reportPage.h"
#include "display/pixelCounts.h"

class CObject;

// The pictures a run asks for: cost pictures, the difference of two settings,
// tree pictures and the report. Each setting's are written as soon as its last
// frame is traced (its cost pictures at the end when the settings share one
// colour range), the report page at the end. Failures are reported on the
// error stream as they happen and make the exit status 1.
class CPictureOutputs {
public:
    explicit CPictureOutputs(const CBatchSettings& runSettings);

    // Creates the report's directory when it is missing. Returns an error line or "".
    std::string prepare();

    // What traceSetting calls with the setting's tree and last frame.
    CLastFrameVisitor visitor(const CTreeSetting& setting, const CObject* fence);

    // Writes the report page (after its plot); returns the exit status: 0, or 1
    // when any picture could not be written.
    int finish(const std::vector<CSettingResult>& results);

private:
    const CBatchSettings& settings;
    const CRunOutputs files;
    int status = 0;
    std::vector<CReportPictures> reportPictures;
    CReportRun reportRun;
    CPixelCounts firstCounts;  // of the first setting, for the difference
    std::string firstCaption;
    bool differenceDone = false;
    CReportDifference reportDifference;  // the difference pictures beside the report page, once written
    CRuleTrees ruleTrees;                // for the tree pictures, each setting's with the other rules' trees

    // With one colour range for the run, each setting's cost pictures wait
    // until the last setting has set the range, their counts kept on disk.
    struct CWaitingCosts {
        CTreeSetting setting;
        std::size_t reportRow;  // in reportPictures, or none
        std::size_t kept;       // in keptCounts
    };
    std::vector<CWaitingCosts> waitingCosts;
    std::optional<CKeptCounts> keptCounts;
    std::size_t keptNumber = 0;
    CCostRangeMaximum runMaximum;

    bool sharedCostRange() const;
    // The sets of cost files a setting's counts go to: --cost-image's, then the report's.
    std::vector<CCountFiles> costFiles(const CSettingFiles& names) const;
    void writeCosts(const CTreeSetting& setting, const CPixelCounts& counts, std::size_t reportRow,
                    const CCostRangeMaximum& range);
    void costsNotWritten(const CTreeSetting& setting, std::size_t reportRow, const std::string& problem);

    void writeTrees(const CTreeSetting& setting, const CTreeScene& scene, const std::vector<CRuleTree>& trees);
    void written(const char* option, const std::string& error);
    // An earlier report's files that this run did not write, so that the folder shows this run alone.
    void removeEarlierReportFiles(bool plotMissing) const;
    void writeSetting(const CTreeSetting& setting, const CObject* fence, const CSettingRenderer& tree,
                      const CRendering& frame);
};
