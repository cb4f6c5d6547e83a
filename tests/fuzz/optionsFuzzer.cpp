// libFuzzer target of RayTracerBatch's option parser. The input is a command
// line: arguments separated by NUL bytes. An argument that starts with the
// byte 0x01 stands for an option name, picked by its next byte from those the
// usage text lists, so that every option is reached without a dictionary.
// Besides what the sanitizers catch, a refusal must be one line with the
// program's prefix and no control character, naming the option it concerns
// (or the unknown option or stray argument), and accepted settings must keep
// within the tool's limits; their sweep, the texts that name its settings and
// the numbers the tables print of them are made too and checked.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/commandLine.h"
#include "batch/options/numberText.h"
#include "batch/options/settingResult.h"
#include "batch/options/sweep.h"
#include "bsp/automaticDepth.h"

namespace {

// Every "--name" and "-n" at the start of a usage line.
std::vector<std::string> optionNames()
{
    std::vector<std::string> names;
    std::istringstream usage(batchUsage());
    for (std::string line; std::getline(usage, line);) {
        std::istringstream words(line);
        for (std::string word; words >> word && word[0] == '-';) {
            if (word.back() == ',')
                word.pop_back();
            names.push_back(word);
        }
    }
    return names;
}

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// Whether a refusal (after the prefix) names what it concerns: an option of
// the usage text first ("--fence: ...", "--fence and --count: ...", "--scene,
// --fence, ...: ..."), or the argument that is none.
bool namesAnOption(const std::string& text, const std::vector<std::string>& names)
{
    if (text.rfind("unknown option '", 0) == 0 || text.rfind("unexpected argument '", 0) == 0)
        return true;
    return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
        return text.compare(0, name.size(), name) == 0 && text.size() > name.size() &&
               (text[name.size()] == ':' || text[name.size()] == ',' || text[name.size()] == ' ');
    });
}

// Printed with six significant digits, a number reads back within that precision.
void requireShortNumber(double value)
{
    const std::string text = shortNumber(value);
    const double back = std::strtod(text.c_str(), nullptr);
    require(std::fabs(back - value) <= 5e-6 * std::fabs(value));
}

// The sweep of accepted settings, in order, each within what was asked for.
void checkSweep(const CBatchSettings& settings)
{
    const std::vector<CTreeSetting> sweep = sweepSettings(settings);
    require(sweep.size() == settings.settingCount());
    const auto among = [](const auto& values, const auto& value) {
        return std::find(values.begin(), values.end(), value) != values.end();
    };
    for (const CTreeSetting& setting : sweep) {
        require(among(settings.scenes, setting.scene) && among(settings.fenceSizes, setting.fenceSize));
        require(among(settings.leafSizes, setting.leafSize) && among(settings.splits, setting.split));
        require(setting.automaticDepth == settings.automaticDepth);
        require(settings.automaticDepth ? setting.depth == automaticTreeDepth(setting.fenceSize + 1LL)
                                        : among(settings.depths, setting.depth));
        const std::string label = settingLabel(setting, settings);
        require(label.find(std::to_string(setting.fenceSize)) != std::string::npos);
        require(label.find(splitRuleName(setting.split)) != std::string::npos || !namesSplitRule(settings));
        require(splitRule(setting, settings).kind == setting.split);
        require(sceneChoice(setting, settings).count == setting.fenceSize);

        // A row of the table: its rate is finite and not negative, 0 without a frame time.
        CSettingResult result;
        result.setting = setting;
        result.statistics.shadeRays = setting.fenceSize;
        result.statistics.shadowTestRays = setting.leafSize < 0 ? 0 : setting.leafSize;
        result.frameMs = settings.sahCosts.traversal;
        const double rate = result.megaRaysPerSecond();
        require(std::isfinite(rate) && rate >= 0.0 && (result.frameMs > 0.0 || rate == 0.0));
        require(result.cameraTestsPerRay() == 0.0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::string> names = optionNames();
    std::vector<std::string> arguments{"RayTracerBatch"};
    std::string argument;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0) {
            argument += char(data[i]);
            continue;
        }
        if (argument.size() >= 2 && argument[0] == '\x01')
            argument = names[std::uint8_t(argument[1]) % names.size()] + argument.substr(2);
        arguments.push_back(argument);
        argument.clear();
    }
    std::vector<const char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(a.c_str());

    CBatchSettings settings;
    const std::string error = parseBatchOptions(int(argv.size()), argv.data(), settings);
    if (!error.empty()) {
        require(error.rfind("RayTracerBatch: ", 0) == 0);
        require(namesAnOption(error.substr(16), names));
        // One line, whatever was typed: no byte a terminal would act on.
        for (const char c : error)
            require(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        return 0;
    }
    if (settings.help || settings.version)
        return 0;
    require(settings.width >= 1 && settings.width <= maxBatchImageSide);
    require(settings.height >= 1 && settings.height <= maxBatchImageSide);
    require(settings.threads >= 1 && settings.threads <= maxBatchThreads);
    require(settings.frames >= 1 && settings.frames <= maxBatchFrames);
    require(settings.plotTimeLimit >= 1 && settings.plotTimeLimit <= maxPlotTimeLimit);
    require(!settings.fenceSizes.empty() && !settings.leafSizes.empty() && !settings.depths.empty());
    require(settings.settingCount() <= maxSweepSettings);
    for (const int fence : settings.fenceSizes)
        require(fence >= 1 && fence <= 4194304);
    requireShortNumber(settings.sahCosts.traversal);
    requireShortNumber(settings.sahCosts.intersection);
    requireShortNumber(settings.sahCosts.emptyBonus);
    // With two decimals, as the table prints it, within half of the last one.
    const double bonus = std::strtod(fixedDecimals(settings.sahCosts.emptyBonus, 2).c_str(), nullptr);
    require(std::fabs(bonus - settings.sahCosts.emptyBonus) <= 0.005 + 1e-12);
    // The sweep is made as the run makes it, for sweeps small enough to keep the fuzzer fast.
    if (settings.settingCount() <= 256)
        checkSweep(settings);
    return 0;
}
