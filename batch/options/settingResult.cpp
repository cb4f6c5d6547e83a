/*
 * Derives rates from a result's stored counts and times, giving 0 where the divisor is not
 * positive.
 */
#include "batch/options/settingResult.h"

double CSettingResult::megaRaysPerSecond() const
{
    // Written as a negation so that a NaN time also gives 0.
    if (!(frameMs > 0.0))
        return 0.0;
    return double(statistics.shadeRays + statistics.shadowTestRays) / (frameMs * 1000.0);
}

double CSettingResult::perRayInBox(CRayKind kind, long long CRayKindCounts::*count) const
{
    const CRayKindCounts& c = statistics.kind(kind);
    return c.raysThroughBox > 0 ? double(c.*count) / double(c.raysThroughBox) : 0.0;
}
