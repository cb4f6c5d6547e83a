#pragma once

#include <iosfwd>

#include "batch/options/settingResult.h"
#include "batch/run/settingRun.h"
#include "display/image.h"

class CPictureOutputs;
class CProgressLine;

// Traces the settings of a run one after another: in this process, or shared
// out among the ranks of an MPI job.
class CSettingRunner {
public:
    virtual ~CSettingRunner() = default;

    // What traceSetting gives for this setting of the run.
    virtual CSettingResult trace(const CTreeSetting& setting, CTreeMessages treeMessages, std::ostream* frameReports,
                                 CImage* lastImage, CProgressLine* progress, CPictureOutputs& pictures) = 0;

    // Called once after the last setting, before anything else is written.
    virtual void finish() {}

    // Whether the table names the ranks and threads that traced each setting.
    virtual bool ranked() const { return false; }
};
