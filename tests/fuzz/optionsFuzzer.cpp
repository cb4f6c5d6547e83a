// libFuzzer target of RayTracerBatch's option parser. The input is a command
// line: arguments separated by NUL bytes. An argument that starts with the
// byte 0x01 stands for an option name, picked by its next byte from those the
// usage text lists, so that every option is reached without a dictionary.
// Besides what the sanitizers catch, a refusal must be one line with the
// program's prefix and no control character, and accepted settings must keep
// within the tool's limits.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "batch/options/commandLine.h"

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
    return 0;
}
