#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"

// Every setting of a sweep in the order it runs: scene outermost, then its
// count, leaf, depth, and the split rule innermost, so that the rules of one
// setting follow each other. --depth auto chooses each depth here.
std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings);

// The split rule, and the scene, a setting is built with.
CSplitRule splitRule(const CTreeSetting& setting, const CBatchSettings& settings);
CSceneChoice sceneChoice(const CTreeSetting& setting, const CBatchSettings& settings);

// "midpoint" or "sah", as the command line spells the rule.
const char* splitRuleName(CSplitRule::CKind kind);

// "fence 500 leaf 5 depth 20", with the scene's name for "fence" and " sah"
// after a tree the heuristic cut: a setting in the progress line.
std::string settingLabel(const CTreeSetting& setting);
