#include "batch/options/settingResult.h"

double CSettingResult::megaRaysPerSecond() const
{
    if (!(frameMs > 0.0))
        return 0.0;
    return double(statistics.shadeRays + statistics.shadowTestRays) / (frameMs * 1000.0);
}

double CSettingResult::cameraLeafVisitsPerRay() const
{
    return cameraRays.raysThroughBox > 0 ? double(cameraRays.leafsVisited) / double(cameraRays.raysThroughBox) : 0.0;
}

double CSettingResult::cameraTestsPerRay() const
{
    return cameraRays.raysThroughBox > 0 ? double(cameraRays.intersectionTests) / double(cameraRays.raysThroughBox)
                                         : 0.0;
}
