/*
 * Answers a band order with either a rendering or a failure text, so that a missing tree comes
 * back as an answer too.
 */
#include "batch/ranks/rankBand.h"

#include <new>

#include "batch/run/settingRenderer.h"
#include "batch/run/settingRun.h"

CRankBand traceRankBand(const CSettingRenderer* renderer, const rankProtocol::CBandOrder& order, const CBatchSettings& settings)
{
    CRankBand answer;
    if (renderer == nullptr) {
        answer.failure = "a band was handed out before the rank had built its setting's tree";
        return answer;
    }
    // Running out of memory becomes a failure text; other exceptions pass on to the caller.
    try {
        answer.band = renderer->renderBand(order.band, settings.threads, order.counting);
    } catch (const std::bad_alloc&) {
        answer.failure = imageOutOfMemory(settings);
    }
    return answer;
}
