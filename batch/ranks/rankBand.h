#pragma once

#include <string>

#include "batch/options/batchSettings.h"
#include "batch/ranks/rankProtocol.h"
#include "display/offscreenRenderer.h"

class CSettingRenderer;

// What a rank answers when it is handed a band: the band, or why it has none.
struct CRankBand {
    CRendering band;
    std::string failure;  // "" when the band was traced
};

// Traces the band that order asks for with the renderer of the setting whose
// tree this rank built last (none: it built none, or its last build failed).
CRankBand traceRankBand(const CSettingRenderer* renderer, const rankProtocol::CBandOrder& order, const CBatchSettings& settings);
