#pragma once

#include "batch/options/batchSettings.h"
#include "batch/options/settingResult.h"

class CLight;
class CObject;
class CSettingRenderer;

// Follows settings.uniformRays lines through the root box of the setting's
// tree, the tree being built (see uniformLineMeans), on the settings'
// threads, into result.uniform; nothing with none asked for or no output to
// show them (one setting's run without --csv or --report). The lines stop
// at their first hit in the pointer tree: the reference loop's own, or for
// the packet tracer one more build of the same tree over fence, untimed and
// freed again. Returns false, with the failure in result, when memory runs
// out for that tree.
bool measureUniformLines(CObject* fence, CLight* lights, const CTreeSetting& setting, const CBatchSettings& settings,
                         const CSettingRenderer& tree, CSettingResult& result);
