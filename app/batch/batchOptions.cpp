/*
 * Turns the batch program's command line into a CBatchSettings. parseBatchOptions walks the
 * arguments, looks each option up in the valueOptions table and lets the reader found there parse
 * the value into a local copy of the settings; every number goes through parseInteger. Checks that
 * involve several options wait until the loop has ended, so the order of options does not matter.
 * Errors come back as text, empty for success, and the caller's settings change only when
 * everything was accepted.
 */
#include "app/batch/batchOptions.h"

#include <climits>
#include <cstring>
#include <thread>

#include "app/scene.h"

// The defaults stand here as plain text, so a change to the settings' initial values has to be
// made here as well.
const char* batchUsage()
{
    return "Usage: RayTracerBatch [options]\n"
           "Traces the fence scene without a window, for one tree setting or a sweep of them.\n"
           "\n"
           "  --size WxH       image size in pixels (default 300x200)\n"
           "  --fence LIST     numFenceElements, 1 to 1000000 (default 500)\n"
           "  --leaf LIST      maxNumObjInLeaf (default 5)\n"
           "  --depth LIST     maxTreeDepth (default 20)\n"
           "  --frames K       frames traced per setting; the median time is reported (default 1)\n"
           "  --threads N      worker threads (default: the machine's hardware threads)\n"
           "  --png FILE       write the image (of the last setting of a sweep) as a PNG\n"
           "  --csv FILE       write the sweep table as CSV\n"
           "  --plot FILE      plot leaf visits per primary ray and frame time with gnuplot (sweeps only)\n"
           "  --plot-time-limit S  seconds gnuplot may take before it is ended (default 60)\n"
           "  -h, --help       show this text\n"
           "\n"
           "LIST is a value (5), a list (1,2,5), an inclusive range (1:10) or a mix (1:3,8).\n"
           "Every option also takes the form --option=value.\n"
           "With one setting the output is RayTracer's followed by a timing line; with several,\n"
           "one table row per setting, fence outermost, then leaf, then depth.\n";
}

// Accepts an optional sign followed by digits and nothing else: "", "-", " 5" and "5x" all fail.
// On failure value is left as it was.
bool parseInteger(const std::string& text, int& value)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    long long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        magnitude = magnitude * 10 + (text[i] - '0');
        // One more than INT_MAX may pass here because INT_MIN has that magnitude; the check after
        // the loop refuses it when the sign is not negative. Testing after each digit also keeps
        // magnitude from overflowing, however long the text is.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            return false;
    }
    const long long signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = int(signedValue);
    return true;
}

// Reads comma-separated items in order, expanding each range, and keeps duplicates: "1:3,8" gives
// 1, 2, 3, 8. An empty item, as in "1,,2" or "5,", is an error because parseInteger refuses empty
// text. values is replaced only when the whole text is good.
std::string parseValueList(const std::string& text, std::vector<int>& values)
{
    const std::string expected = "expected an integer, a list like 1,2,5 or a range like 1:10, got '" + text + "'";
    std::vector<int> parsed;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // A range's colon follows its first number, so a leading sign is never taken for one.
        const std::size_t colon = item.find(':', 1);
        int first = 0;
        int last = 0;
        if (colon == std::string::npos) {
            if (!parseInteger(item, first))
                return expected;
            last = first;
        } else {
            if (!parseInteger(item.substr(0, colon), first) || !parseInteger(item.substr(colon + 1), last))
                return expected;
            if (last < first)
                return "range " + item + " runs backwards";
        }
        // last - first is one less than the number of values, hence >=: with room for 3 more, 1:3
        // gives 2 and fits, while 1:4 gives 3 and is refused. The test comes before the values are
        // added, so a huge range costs no memory and parsed never outgrows the limit, which keeps
        // the unsigned subtraction from wrapping.
        if (static_cast<long long>(last) - first >= static_cast<long long>(maxListValues - parsed.size()))
            return "more than " + std::to_string(maxListValues) + " values in '" + text + "'";
        // The counter is wider than int because a range ending at INT_MAX would overflow an int on
        // the last step.
        for (long long v = first; v <= last; ++v)
            parsed.push_back(int(v));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    values = parsed;
    return {};
}

namespace {

const char* const program = "RayTracerBatch: ";

std::string optionError(const std::string& option, const std::string& text) { return program + option + ": " + text; }

std::string parseSize(const std::string& option, const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    int w = 0;
    int h = 0;
    // The text is split at the first x; a second one, as in "3x2x1", lands in the height and makes
    // parseInteger fail.
    if (x == std::string::npos || !parseInteger(text.substr(0, x), w) || !parseInteger(text.substr(x + 1), h))
        return optionError(option, "expected WxH, got '" + text + "'");
    if (w < 1 || h < 1 || w > maxBatchImageSide || h > maxBatchImageSide)
        return optionError(option, "width and height must be 1 to " + std::to_string(maxBatchImageSide) + ", got '" +
                                       text + "'");
    width = w;
    height = h;
    return {};
}

std::string parseCount(const std::string& option, const std::string& text, int maximum, int& count)
{
    int value = 0;
    if (!parseInteger(text, value) || value < 1 || value > maximum)
        return optionError(option, "expected an integer from 1 to " + std::to_string(maximum) + ", got '" + text + "'");
    count = value;
    return {};
}

std::string parseList(const std::string& option, const std::string& text, std::vector<int>& values)
{
    const std::string error = parseValueList(text, values);
    // parseValueList knows nothing of options, so the program and option names are put in front of
    // its text here.
    return error.empty() ? error : optionError(option, error);
}

std::string parsePath(const std::string& option, const std::string& text, std::string& path)
{
    // An empty path must not get through, since parseBatchOptions takes an empty plotPath to mean
    // that no plot was asked for.
    if (text.empty())
        return optionError(option, "expected a file name");
    for (const char c : text) {
        // The plot's name goes into a gnuplot script, inside quotes.
        if (c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return optionError(option, "file name must not contain quotes or control characters");
    }
    path = text;
    return {};
}

// Fence sizes outside the scene's limits, in the words RayTracer uses.
std::string checkFenceSizes(const std::vector<int>& fenceSizes)
{
    // The first bad size decides the message, which is passed on without the prefix optionError
    // adds.
    for (const int n : fenceSizes) {
        const std::string problem = fenceElementsProblem(n);
        if (!problem.empty())
            return problem;
    }
    return {};
}

// Each option that takes a value, with what reads the value into the settings.
using CValueReader = std::string (*)(const std::string& option, const std::string& value, CBatchSettings& settings);
using CText = const std::string&;
// The lambdas capture nothing, which lets them convert to the plain function pointers of
// CValueReader. A new option that takes a value needs an entry here and a line in batchUsage.
const std::pair<const char*, CValueReader> valueOptions[] = {
    {"--size", [](CText o, CText v, CBatchSettings& s) { return parseSize(o, v, s.width, s.height); }},
    {"--fence", [](CText o, CText v, CBatchSettings& s) { return parseList(o, v, s.fenceSizes); }},
    {"--leaf", [](CText o, CText v, CBatchSettings& s) { return parseList(o, v, s.leafSizes); }},
    {"--depth", [](CText o, CText v, CBatchSettings& s) { return parseList(o, v, s.depths); }},
    {"--frames", [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxBatchFrames, s.frames); }},
    {"--threads", [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxBatchThreads, s.threads); }},
    {"--png", [](CText o, CText v, CBatchSettings& s) { return parsePath(o, v, s.pngPath); }},
    {"--csv", [](CText o, CText v, CBatchSettings& s) { return parsePath(o, v, s.csvPath); }},
    {"--plot", [](CText o, CText v, CBatchSettings& s) { return parsePath(o, v, s.plotPath); }},
    {"--plot-time-limit",
     [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxPlotTimeLimit, s.plotTimeLimit); }},
};

int defaultThreads()
{
    // The library may return 0 when it cannot tell the number of threads; one worker is used then.
    const unsigned hardware = std::thread::hardware_concurrency();
    if (hardware < 1)
        return 1;
    return hardware > unsigned(maxBatchThreads) ? maxBatchThreads : int(hardware);
}

}  // namespace

// When an option is repeated the last value wins, lists included: "--leaf 1 --leaf 2" leaves just
// 2. Asking for help does not end the loop, so a bad argument after it is still reported.
std::string parseBatchOptions(int argc, const char* const* argv, CBatchSettings& settings)
{
    CBatchSettings result;
    result.threads = defaultThreads();

    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // Anything without two leading dashes, and a bare "--", is refused here unless it is "-h".
        if (argument.compare(0, 2, "--") != 0 || argument.size() == 2) {
            if (argument == "-h") {
                result.help = true;
                continue;
            }
            return program + std::string("unexpected argument '") + argument + "'";
        }

        const std::size_t equals = argument.find('=');
        // Without an equals sign, find returns npos and substr yields the whole argument.
        const std::string option = argument.substr(0, equals);
        if (option == "--help") {
            if (equals != std::string::npos)
                return optionError(option, "takes no value");
            result.help = true;
            continue;
        }

        CValueReader reader = nullptr;
        for (const auto& [name, read] : valueOptions)
            if (option == name)
                reader = read;
        if (reader == nullptr)
            return program + std::string("unknown option '") + option + "'";

        std::string value;
        if (equals != std::string::npos) {
            // Only the first equals sign separates, so "--png=a=b.png" names the file "a=b.png".
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= argc)
                return optionError(option, "missing value");
            // The next argument is taken whatever it looks like, so "--depth -1" passes "-1" to
            // the reader; the increment keeps the loop from reading it again as an option.
            value = argv[++i];
        }

        const std::string error = reader(option, value, result);
        if (!error.empty())
            return error;
    }

    // With help requested, the combined checks are skipped and cannot turn the request into an
    // error.
    if (!result.help) {
        const std::string fenceError = checkFenceSizes(result.fenceSizes);
        if (!fenceError.empty())
            return fenceError;
        // Each list may be within its own limit while their combinations are still too many.
        if (result.settingCount() > maxSweepSettings)
            return program + std::string("too many settings (") + std::to_string(result.settingCount()) +
                   "); at most " + std::to_string(maxSweepSettings);
        if (!result.plotPath.empty() && !result.isSweep())
            return optionError("--plot", "needs a sweep: a list or range in --fence, --leaf or --depth");
    }
    settings = result;
    return {};
}
