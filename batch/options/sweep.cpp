#include "batch/options/sweep.h"

std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings)
{
    std::vector<CTreeSetting> all;
    all.reserve(settings.settingCount());
    for (const int fenceSize : settings.fenceSizes)
        for (const int leafSize : settings.leafSizes)
            for (const int depth : settings.depths)
                all.push_back({fenceSize, leafSize, depth});
    return all;
}
