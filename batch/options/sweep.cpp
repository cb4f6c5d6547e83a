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

CSweptAxis sweptAxis(const CBatchSettings& settings)
{
    const int swept = int(settings.fenceSizes.size() > 1) + int(settings.leafSizes.size() > 1) +
                      int(settings.depths.size() > 1);
    if (swept == 0)
        return CSweptAxis::none;
    if (swept > 1)
        return CSweptAxis::several;
    if (settings.fenceSizes.size() > 1)
        return CSweptAxis::fence;
    return settings.leafSizes.size() > 1 ? CSweptAxis::leaf : CSweptAxis::depth;
}
