#pragma once

#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"

// Every setting of a sweep in the order it runs: fence outermost, then leaf, then depth.
std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings);

// The one option with several values, which a plot runs along.
enum class CSweptAxis { none, fence, leaf, depth, several };
CSweptAxis sweptAxis(const CBatchSettings& settings);
