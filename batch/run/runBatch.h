#pragma once

#include <iosfwd>
#include <string>

#include "batch/options/batchSettings.h"
#include "batch/run/settingRun.h"

class CPictureOutputs;
class CProgressLine;

// Traces the settings of a run one after another: in this process, or shared
// out among the ranks of an MPI job.
class CSettingTracer {
public:
    virtual ~CSettingTracer() = default;

    // What traceSetting gives for this setting of the run.
    virtual CSettingResult trace(const CTreeSetting& setting, CTreeMessages treeMessages, std::ostream* frameReports,
                                 CImage* lastImage, CProgressLine* progress, CPictureOutputs& pictures) = 0;

    // Called once after the last setting, before anything else is written.
    virtual void finish() {}

    // Whether the table names the ranks and threads that traced each setting.
    virtual bool ranked() const { return false; }
};

// Runs what the settings ask for: one setting in RayTracer's words followed by
// a timing line, or a sweep as a table; then the requested files. Returns the
// process exit status: 0, or 1 when an output file could not be written.
int runBatch(const CBatchSettings& settings);

// The same, with every setting traced by `tracer`.
int runBatch(const CBatchSettings& settings, CSettingTracer& tracer);

// Fatal messages as RayTracerBatch gives them: after its prefix.
void useBatchMessages();

// Why one of the output files cannot be written even before anything is
// traced, as a full error line without a newline, or an empty string.
std::string outputPathsProblem(const CBatchSettings& settings);
