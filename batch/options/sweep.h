#pragma once

#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"

// Every setting of a sweep in the order it runs: fence outermost, then leaf, then depth.
std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings);
