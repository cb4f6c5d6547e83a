#pragma once

#include <string>
#include <vector>

#include "batch/options/batchSettings.h"

// The usage text printed by --help, made from the option table.
std::string batchUsage();

// "RayTracerBatch 1.2.0" and a newline, printed by --version.
std::string batchVersion();

// Reads the arguments into settings. Returns the one-line error for a bad
// option or value (without a newline), or an empty string when all is well.
std::string parseBatchOptions(int argc, const char* const* argv, CBatchSettings& settings);

// Why a value lies outside its consumer's limits, or an empty string.
using CValueProblem = std::string (*)(int value);

// The one-line error for a --kernel that this processor cannot run, or an
// empty string. Apart from the parser, which reads the same settings on every
// machine of an MPI job, so that only the machine that speaks for the job checks.
std::string unavailableKernel(const CBatchSettings& settings);

// Reads a list like "1,2,5", a range "1:10" (inclusive), a range with a step
// "0:30:5" or a mix "1:3,8". Returns an error text without the option's name,
// or an empty string. With valueProblem, a number beyond the int range is
// refused in its consumer's words, as the end of the range it passed.
std::string parseValueList(const std::string& text, std::vector<int>& values, CValueProblem valueProblem = nullptr);

enum class CIntegerText { valid, invalid, outOfRange };

// Reads one decimal integer with an optional sign and nothing after it;
// outOfRange when it is one but lies beyond int.
CIntegerText parseInteger(const std::string& text, int& value);

// The name among `names` closest to `typed` in edits (insertions, deletions,
// substitutions), when it is close enough to be a likely typo; else "".
std::string nearestName(const std::string& typed, const std::vector<std::string>& names);
