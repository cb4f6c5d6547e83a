#include "batch/options/settingResult.h"

double CSettingResult::megaRaysPerSecond() const
{
    if (!(frameMs > 0.0))
        return 0.0;
    return double(statistics.shadeRays + statistics.shadowTestRays) / (frameMs * 1000.0);
}
