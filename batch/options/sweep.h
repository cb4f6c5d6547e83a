#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"

// Every setting of a sweep in the order it runs: scene outermost, then its
// count, leaf, depth, and the split rule innermost, so that the rules of one
// setting follow each other. --depth auto chooses each depth here, and so
// do sah's defaults where the command line gives no --leaf or --depth.
std::vector<CTreeSetting> sweepSettings(const CBatchSettings& settings);

// The leaf size of a sah setting when the command line gives none.
constexpr int sahDefaultLeafSize = 1;

// Whether two settings are one point of the sweep under two rules: the same
// scene and count, and the same leaf size and depth but where a rule's
// default chose them.
bool sameNumbersButRule(const CTreeSetting& a, const CTreeSetting& b);

// The split rule, and the scene, a setting is built with.
CSplitRule splitRule(const CTreeSetting& setting, const CBatchSettings& settings);
// The counts a scene is traced at: those asked for, or a model's triangles alone.
std::vector<int> modelCounts(CSceneKind scene, const std::vector<int>& counts);

CSceneChoice sceneChoice(const CTreeSetting& setting, const CBatchSettings& settings);

// "midpoint" or "sah", as the command line spells the rule.
const char* splitRuleName(CSplitRule::CKind kind);

// Whether a run's texts name each setting's split rule: once the run asks
// for one other than the midpoint.
bool namesSplitRule(const CBatchSettings& settings);

// What the run's count counts, for its scenes: one of a scene's count texts
// (&CSceneCount::noun, &CSceneCount::name), each distinct one once, joined by
// " or " ("numFenceElements or squares").
std::string countText(const CBatchSettings& settings, const char* CSceneCount::*text);

// "fence 500, leaf 5, depth 20" with separator ", ": a setting's scene, count
// and numbers, "(auto)" after a chosen depth, and its split rule last when
// withRule. Every text that names a setting is made here.
std::string settingText(const CTreeSetting& setting, const std::string& separator, bool withRule);

// "fence 500 leaf 5 depth 20": a setting in the progress line and in prose,
// with its rule once the run names one.
std::string settingLabel(const CTreeSetting& setting, const CBatchSettings& settings);
