/*
 * Turns the arguments of a batch run into checked CBatchSettings and words its usage, version and
 * error texts. A table of options drives it: each row holds an option's names, help and reader,
 * and parseBatchOptions looks up each argument, fetches its value and calls that reader. Errors
 * travel as returned strings, empty for success. Readers write into a local copy of the settings,
 * which reaches the caller only after the last check has passed. Checks that involve several
 * options, and the reading of model files, wait until the whole command line is read.
 */
#include "batch/options/commandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "batch/files/imageFile.h"
#include "batch/options/numberText.h"
#include "batch/options/programName.h"
#include "batch/options/sweep.h"
#include "batch/options/sweptOptions.h"
#include "process/commandLineNumber.h"
#include "output/quotedText.h"
#include "scenes/fence.h"
#include "scenes/sceneChoice.h"
#include "batch/options/sceneView.h"
#include "scenes/modelFile.h"
#include "scenes/modelScenes.h"
#include "bsp/automaticDepth.h"
#include "bsp/usableThreads.h"
#include "packet/packetKernel.h"

#ifndef CORVEL_VERSION
// Stands in when the build defines no version, so batchVersion still has a text to print.
#define CORVEL_VERSION "unknown"
#endif

// Values

CIntegerText parseInteger(const std::string& text, int& value)
{
    const CLeadingNumber number = readLeadingNumber(text.c_str());
    // The number must reach the end of the text, so "12x" and an empty text are invalid. This is
    // tested before the range, so that outOfRange is only returned for text that is a whole
    // number.
    if (!number.hasDigits || number.end != text.c_str() + text.size())
        return CIntegerText::invalid;
    if (number.outside != 0)
        return CIntegerText::outOfRange;
    // value is written only here. Callers can therefore preset a default, as parseValueList does
    // with its bounds, and find it unchanged after a failure.
    value = number.value;
    return CIntegerText::valid;
}

namespace {

const std::string intRange = "(" + std::to_string(INT_MIN) + " to " + std::to_string(INT_MAX) + ")";

std::vector<std::string> split(const std::string& text, char separator)
{
    // Empty parts are kept: "1,,2" gives "1", "" and "2", and an empty text gives one empty part.
    // The result is never empty, and a stray separator reaches the caller as an empty item it can
    // refuse, instead of vanishing.
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

}  // namespace

std::string parseValueList(const std::string& text, std::vector<int>& values, CValueProblem valueProblem)
{
    // One message serves each way the syntax can fail. It is built from the whole text, not the
    // item at fault, so the user sees the list as typed.
    const std::string expected =
        "expected an integer, a list like 1,2,5 or a range like 1:10 or 0:30:5, got " + quoted(text);
    // Collected apart from values, so a list that fails at its last item leaves the caller's
    // values as they were. Order and duplicates are kept: "3,1:3" gives 3, 1, 2, 3.
    std::vector<int> parsed;
    for (const std::string& item : split(text, ',')) {
        // first[:last[:step]]; a sign belongs to its number, never to the colons.
        const std::vector<std::string> parts = split(item, ':');
        if (parts.size() > 3)
            return expected;
        // First, last and step. The step of 1 holds for "1:10"; the 0 for last is not used when
        // the item is a single number, as last is then taken from first.
        int bounds[3] = {0, 0, 1};
        for (std::size_t p = 0; p < parts.size(); ++p) {
            const CIntegerText read = parseInteger(parts[p], bounds[p]);
            if (read == CIntegerText::invalid)
                return expected;
            if (read == CIntegerText::outOfRange) {
                // Past the int range is past its consumer's limit too, on the same side.
                if (valueProblem != nullptr && p < 2)
                    return valueProblem(parts[p][0] == '-' ? INT_MIN : INT_MAX) + ", got " + parts[p];
                // Reached for a step, which is not itself a value the consumer would judge, and
                // for a list whose caller passed no valueProblem.
                return parts[p] + " is out of range " + intRange;
            }
        }
        // Wider than int, because last - first over the full int range would overflow one, and so
        // would the loop's final v += step when last is INT_MAX.
        const long long first = bounds[0];
        const long long last = parts.size() == 1 ? first : bounds[1];
        const long long step = bounds[2];
        // A step of 0 would divide by zero in the count below and never end the loop; a negative
        // one would move away from last.
        if (step < 1)
            return "range " + item + " needs a step of at least 1";
        if (last < first)
            return "range " + item + " runs backwards";
        // The count is worked out before anything is added, so a huge range costs no memory:
        // 0:30:5 gives (30 - 0) / 5 + 1 = 7 values. The same test on earlier items keeps
        // parsed.size() at or below maxListValues, so the subtraction cannot wrap below zero.
        if ((last - first) / step + 1 > static_cast<long long>(maxListValues - parsed.size()))
            return "more than " + std::to_string(maxListValues) + " values in " + quoted(text);
        for (long long v = first; v <= last; v += step)
            parsed.push_back(int(v));
    }
    values = parsed;
    return {};
}

// Option names

namespace {

// Edits that turn a into b: insertions, deletions, substitutions and swaps of
// neighbours, each counting one.
std::size_t editDistance(const std::string& a, const std::string& b)
{
    // d[i][j] is the number of edits between the first i letters of a and the first j letters of
    // b. The first row and column compare with an empty word, so they hold plain lengths.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            // The cheapest of dropping a letter of a, inserting one of b, or going on from both
            // shorter words, which is free when the two letters agree.
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
            // Two neighbours swapped cost one edit from the state before both. For "fecne" and
            // "fence" at i = j = 4, the letters c,n face n,c, so the result is d[2][2] + 1 = 1,
            // where substitutions alone would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

std::string withoutDashes(const std::string& name)
{
    const std::size_t start = name.find_first_not_of('-');
    // A name made only of dashes becomes empty, where substr would throw if given npos as its
    // start.
    return start == std::string::npos ? std::string() : name.substr(start);
}

}  // namespace

std::string nearestName(const std::string& typed, const std::vector<std::string>& names)
{
    // Dashes are compared apart from the word, so -fence finds --fence.
    const std::string word = withoutDashes(typed);
    // The longer the word, the more typing errors are forgiven: none up to 2 letters, one for 3 to
    // 5, two beyond that. "fense" still finds "fence", while a one-letter name is not matched to
    // an unrelated one.
    const std::size_t allowed = word.size() <= 2 ? 0 : word.size() <= 5 ? 1 : 2;
    std::string best;
    // Starting one past the allowance lets the single comparison below enforce the limit as well
    // as find the minimum. As it is strict, the first of equally near names wins, so the order of
    // names matters.
    std::size_t bestDistance = allowed + 1;
    for (const std::string& name : names) {
        const std::size_t distance = editDistance(word, withoutDashes(name));
        // A distance of 0 means the words agree apart from their dashes, which is worth suggesting
        // only when the spelling differs: --o finds -o, but a name is never offered for itself.
        if (distance < bestDistance && (distance > 0 || name != typed)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best;
}

// The option table

namespace {

std::string optionError(const std::string& option, const std::string& text) { return batchPrefix + option + ": " + text; }

std::string parseSize(const std::string& option, const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find('x');
    int w = 0;
    int h = 0;
    // Split at the first x, so "640x480x2" leaves "480x2" as the height, which is not an integer.
    // Without an x both sides count as invalid and get the message about the form.
    const CIntegerText readWidth = x == std::string::npos ? CIntegerText::invalid : parseInteger(text.substr(0, x), w);
    const CIntegerText readHeight = x == std::string::npos ? CIntegerText::invalid : parseInteger(text.substr(x + 1), h);
    if (readWidth == CIntegerText::invalid || readHeight == CIntegerText::invalid)
        return optionError(option, "expected WxH, got " + quoted(text));
    // The syntax of both sides is settled by now, so this message is about the limits alone. An
    // outOfRange read leaves w or h at 0, which is why the read results are tested too.
    if (readWidth == CIntegerText::outOfRange || readHeight == CIntegerText::outOfRange || w < 1 || h < 1 ||
        w > maxBatchImageSide || h > maxBatchImageSide)
        return optionError(option, "width and height must be 1 to " + std::to_string(maxBatchImageSide) + ", got " +
                                       quoted(text));
    // Both sides are stored together, after the last test, so a bad height does not leave a new
    // width behind.
    width = w;
    height = h;
    return {};
}

std::string parseCount(const std::string& option, const std::string& text, int maximum, int& count)
{
    int value = 0;
    const CIntegerText read = parseInteger(text, value);
    if (read == CIntegerText::invalid)
        return optionError(option, "expected an integer from 1 to " + std::to_string(maximum) + ", got " + quoted(text));
    // A number too large for an int gets the same message as one merely above maximum, so the user
    // sees the option's own limit and not that of int.
    if (read == CIntegerText::outOfRange || value < 1 || value > maximum)
        return optionError(option, text + " is out of range (1 to " + std::to_string(maximum) + ")");
    count = value;
    return {};
}

// A count that may be 0, for none.
std::string parseCountOrNone(const std::string& option, const std::string& text, int maximum, long long& count)
{
    int value = 0;
    const CIntegerText read = parseInteger(text, value);
    if (read == CIntegerText::invalid)
        return optionError(option, "expected an integer from 0 to " + std::to_string(maximum) + ", got " + quoted(text));
    if (read == CIntegerText::outOfRange || value < 0 || value > maximum)
        return optionError(option, escaped(text) + " is out of range (0 to " + std::to_string(maximum) + ")");
    // The limit is an int although count is wider, so the assignment cannot lose anything.
    count = value;
    return {};
}

std::string parseList(const std::string& option, const std::string& text, std::vector<int>& values,
                      CValueProblem valueProblem = nullptr)
{
    // parseValueList knows nothing of options; its message gets the program's prefix and the
    // option's name here.
    const std::string error = parseValueList(text, values, valueProblem);
    return error.empty() ? error : optionError(option, error);
}

std::string parsePath(const std::string& option, const std::string& text, std::string& path)
{
    if (text.empty())
        return optionError(option, "expected a file name");
    // The cast matters where char is signed: bytes above 0x7f, as in UTF-8 names, would otherwise
    // be negative, compare below 0x20 and be refused as control characters. shellWord also relies
    // on this test when it puts an argument in single quotes.
    for (const char c : text) {
        // The plot's name goes into a gnuplot script, inside quotes.
        if (c == '\'' || c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return optionError(option, "file name must not contain quotes or control characters");
    }
    path = text;
    return {};
}

// The format follows the name's extension; --png, older, writes a PNG under
// any name, as standard output ("-") takes one.
std::string parseImagePath(const std::string& option, const std::string& text, CBatchSettings& settings,
                           bool alwaysPng)
{
    // Held locally until the format is known, so the path and its format in the settings change
    // together.
    std::string path;
    const std::string error = parsePath(option, text, path);
    if (!error.empty())
        return error;
    const std::optional<CImageFormat> format =
        alwaysPng || text == standardOutputName ? CImageFormat::png : imageFormatOf(text);
    if (!format)
        return optionError(option, "cannot tell the image format of " + quoted(text) + ": use a name ending in .png or .ppm");
    settings.imagePath = path;
    settings.imageFormat = *format;
    // The spelling used is kept, so that later messages can name -o, --output or --png as typed.
    // When several of them are given, the last one replaces path, format and option alike.
    settings.imageOption = option;
    return {};
}

// A picture's name, or a prefix of several: without an extension a PNG, else
// the extension names the format. Several files cannot share standard output.
std::string parsePicturePath(const std::string& option, const std::string& text, std::string& path)
{
    // path may already be written when a test below fails. That is harmless because
    // parseBatchOptions drops its whole copy of the settings on an error; another caller would
    // have to do the same.
    const std::string error = parsePath(option, text, path);
    if (!error.empty())
        return error;
    if (text == standardOutputName)
        return optionError(option, "writes several files, so it cannot write standard output ('-')");
    // Two cases pass: no extension, as in "tree", and one that names an image format, as in
    // "tree.png". An unknown extension is refused now and not after the scene has been traced.
    if (!extensionOf(text).empty() && !imageFormatOf(text))
        return optionError(option, "cannot tell the image format of " + quoted(text) +
                                       ": use a name ending in .png or .ppm, or with no extension");
    return {};
}

// The plot's format follows its name's extension; without one, and on standard output, a PNG.
std::string parsePlotPath(const std::string& option, const std::string& text, std::string& path)
{
    const std::string error = parsePath(option, text, path);
    if (!error.empty())
        return error;
    if (!extensionOf(text).empty() && !plotFormatOf(text))
        return optionError(option, "cannot tell the plot format of " + quoted(text) +
                                       ": use a name ending in .png, .svg or .pdf");
    return {};
}

// The words --cost-scale reads; the first of a scale's words is the one --help names.
const std::pair<const char*, CCountScale> costScaleWords[] = {
    {"linear", CCountScale::linear}, {"log", CCountScale::logarithmic}, {"logarithmic", CCountScale::logarithmic}};

std::string costScaleWord(CCountScale scale)
{
    // The first match in table order is returned, so the logarithmic scale gives "log" and its
    // longer synonym is only ever read, not printed.
    for (const auto& [word, value] : costScaleWords)
        if (value == scale)
            return word;
    return {};
}

std::string parseCostScale(const std::string& option, const std::string& text, CCountScale& scale)
{
    for (const auto& [word, value] : costScaleWords) {
        if (text == word) {
            scale = value;
            return {};
        }
    }
    return optionError(option, "expected linear or log, got " + quoted(text));
}

std::string parseTreeView(const std::string& option, const std::string& text, CTreeView& view)
{
    if (text == "camera")
        view = CTreeView::camera;
    else if (text == "all")
        view = CTreeView::all;
    else
        return optionError(option, "expected camera or all, got " + quoted(text));
    return {};
}

std::string parseDepths(const std::string& option, const std::string& text, CBatchSettings& settings)
{
    // "auto" stands alone: one depth per setting, from its object count.
    if (text == "auto") {
        settings.automaticDepth = true;
        settings.depthGiven = true;
        // One entry, replacing the default or a list from an earlier --depth. The readers of
        // depths tell it from a depth of 0 by automaticDepth.
        settings.depths = {0};
        return {};
    }
    // Looked for before the list is parsed, so that "4,auto" gets this explanation and not the
    // general complaint that an integer was expected.
    for (const std::string& item : split(text, ','))
        if (item == "auto")
            return optionError(option, "auto stands alone (each setting's depth from its object count) and cannot "
                                       "be in a list, got " + quoted(text));
    const std::string error = parseList(option, text, settings.depths);
    // Clears what an earlier --depth auto may have set, so the last --depth on the line decides.
    if (error.empty())
        settings.automaticDepth = false;
    settings.depthGiven = true;
    return error;
}

bool isRegularFile(const std::string& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a model file counts as a file. A missing path, one
    // that cannot be examined and a directory all give false.
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// A model file named in --scene: the kind it was given before, or the kind of
// the model read from it now.
std::string readModelScene(const std::string& option, const std::string& path, bool log, CSceneKind& kind)
{
    // A path named twice in the list finds the kind it got the first time, which spares a second
    // read of a possibly large file.
    if (modelSceneOfPath(path, kind))
        return {};
    // Shared ownership, handed over to addModelScene once the file has been read. When reading
    // fails, the mesh is freed on return and no scene is added.
    auto mesh = std::make_shared<CModelMesh>();
    std::string problem;
    if (!readModelFile(path, *mesh, problem, maxModelTriangles, log))
        return optionError(option, "model " + quoted(path) + ": " + escaped(problem));
    kind = addModelScene(std::move(mesh));
    return {};
}

// The built-in names and model files of --scene, once every option is read:
// the models are read here, each once. A name that is neither a built-in
// scene nor an existing file, and looks like no file name, is a mistyped scene.
std::string parseScenes(const std::string& option, const std::string& text, CBatchSettings& settings)
{
    // Gathered apart from the settings, so the list of scenes is replaced only when each name has
    // been resolved.
    std::vector<CSceneKind> read;
    std::vector<std::string> names = split(text, ',');
    // The whole text is tried as a file only when it holds a comma, and an existing file wins over
    // the list reading of the same text.
    if (names.size() > 1 && isRegularFile(text))
        names = {text};  // one file whose name holds a comma
    for (const std::string& name : names) {
        // Only a starting value: sceneKindNamed or readModelScene sets the kind before it is used,
        // or the function returns with an error.
        CSceneKind kind = CSceneKind::fence;
        // A name that leads to a model's scene is not accepted as a built-in one; it goes through
        // its path like any other model.
        if (!sceneKindNamed(name, kind) || isModelScene(kind)) {
            // Decides which error a bad name gets. "fense" has no dot or slash and, unless such a
            // file exists, is called an unknown scene, while "fense.obj" goes on to the model
            // reader, whose message tells why the file could not be read.
            if (name.find_first_of("./") == std::string::npos && !isRegularFile(name))
                return optionError(option, "unknown scene " + quoted(name) +
                                               ": expected fence, scatter, clusters or a model file");
            const std::string error = readModelScene(option, name, settings.modelLog, kind);
            if (!error.empty())
                return error;
        }
        read.push_back(kind);
    }
    settings.scenes = read;
    return {};
}

std::string parseSplits(const std::string& option, const std::string& text, std::vector<CSplitRule::CKind>& splits)
{
    // Order and duplicates are kept as typed. An unknown name anywhere in the list leaves the
    // earlier choice of rules in place.
    std::vector<CSplitRule::CKind> read;
    for (const std::string& name : split(text, ',')) {
        if (name == splitRuleName(CSplitRule::CKind::midpoint))
            read.push_back(CSplitRule::CKind::midpoint);
        else if (name == splitRuleName(CSplitRule::CKind::sah))
            read.push_back(CSplitRule::CKind::sah);
        else
            return optionError(option, "unknown split rule " + quoted(name) + ": expected midpoint or sah");
    }
    splits = read;
    return {};
}

std::string parseSeed(const std::string& option, const std::string& text, std::uint32_t& seed)
{
    int value = 0;
    const CIntegerText read = parseInteger(text, value);
    const std::string range = "(0 to " + std::to_string(maxSceneSeed) + ")";
    if (read == CIntegerText::invalid)
        return optionError(option, "expected an integer " + range + ", got " + quoted(text));
    if (read == CIntegerText::outOfRange || value < 0)
        return optionError(option, escaped(text) + " is out of range " + range);
    // value is between 0 and INT_MAX here, so the conversion to unsigned keeps it exactly.
    seed = std::uint32_t(value);
    return {};
}

// Three plain decimal numbers: no blanks, no exponent-free infinities.
std::string parseSahCosts(const std::string& option, const std::string& text, CSahCosts& costs)
{
    const std::string expected =
        "expected three numbers T,I,E (traversal cost, intersection cost, empty bonus), got " + quoted(text);
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() != 3)
        return optionError(option, expected);
    double values[3];
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& part = parts[i];
        // Needed because strtod accepts more than this option does: leading blanks, "inf", "nan"
        // and hexadecimal such as "0x10" all contain a character outside this set.
        if (part.empty() || part.find_first_not_of("0123456789.+-eE") != std::string::npos)
            return optionError(option, expected);
        char* end = nullptr;
        values[i] = std::strtod(part.c_str(), &end);
        // The allowed characters can still form a wrong number. "1.2.3" stops strtod at the second
        // point, and "1e999" overflows to infinity.
        if (end != part.c_str() + part.size() || !std::isfinite(values[i]))
            return optionError(option, expected);
    }
    // Each cost has its own range: the traversal step may be free, the object test may not, and
    // the bonus is a share that has to stay below the whole. The first value at fault is quoted
    // alone, so the user sees which of the three to change.
    if (values[0] < 0.0 || values[0] > 1e9)
        return optionError(option, "the traversal cost must be 0 to 1e9, got " + quoted(parts[0]));
    if (!(values[1] > 0.0) || values[1] > 1e9)
        return optionError(option, "the intersection cost must be above 0 and at most 1e9, got " + quoted(parts[1]));
    if (values[2] < 0.0 || !(values[2] < 1.0))
        return optionError(option, "the empty bonus must be at least 0 and below 1, got " + quoted(parts[2]));
    costs = {values[0], values[1], values[2]};
    return {};
}

// A point X,Y,Z of three finite numbers, each as a float holds it.
std::string parsePoint(const std::string& option, const std::string& text, std::optional<std::array<float, 3>>& point)
{
    const std::string expected = "expected a point X,Y,Z of three finite numbers, got " + quoted(text);
    const std::vector<std::string> parts = split(text, ',');
    if (parts.size() != 3)
        return optionError(option, expected);
    std::array<float, 3> values;
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string& part = parts[i];
        if (part.empty() || part.find_first_not_of("0123456789.+-eE") != std::string::npos)
            return optionError(option, expected);
        char* end = nullptr;
        const double value = std::strtod(part.c_str(), &end);
        // The value is checked again as a float, since that is how it is stored: 1e39 is finite as
        // a double but becomes infinite as a float.
        if (end != part.c_str() + part.size() || !std::isfinite(value) || !std::isfinite(float(value)))
            return optionError(option, expected);
        values[i] = float(value);
    }
    // The optional records that the option was given at all. While it is empty, the default for
    // the kind of scene can still apply.
    point = values;
    return {};
}

// The vertical field of view in degrees, above 0 and below 180.
std::string parseFov(const std::string& option, const std::string& text, std::optional<float>& fov)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The limits are tested as a double and again as a float, because rounding can land on an
    // excluded end: 179.9999999 becomes 180 and 1e-50 becomes 0. Infinities fail the first range
    // test, so they need no test of their own.
    if (text.empty() || text.find_first_not_of("0123456789.+-eE") != std::string::npos ||
        end != text.c_str() + text.size() || !(value > 0.0 && value < 180.0) || !(float(value) > 0.0f) ||
        !(float(value) < 180.0f))
        return optionError(option, "expected degrees above 0 and below 180, got " + quoted(text));
    fov = float(value);
    return {};
}

std::string parseCostRange(const std::string& option, const std::string& text, CCostRange& range)
{
    if (text == "sweep")
        range = CCostRange::sweep;
    else if (text == "own")
        range = CCostRange::own;
    else
        return optionError(option, "expected sweep or own, got " + quoted(text));
    return {};
}

// The kernels widest first, as a user chooses among them: "auto, avx2, sse2 or scalar".
std::string kernelChoices()
{
    std::string text = "auto";
    const std::vector<const char*>& names = packetKernelNames();
    // Counts down with an unsigned index, so the test comes before the decrement takes effect and
    // the loop ends after index 0. The names scalar, sse2, avx2 become ", avx2", ", sse2" and " or
    // scalar", in that order.
    for (std::size_t i = names.size(); i-- > 0;)
        text += (i == 0 ? " or " : ", ") + std::string(names[i]);
    return text;
}

std::string parseKernel(const std::string& option, const std::string& text, std::string& kernel)
{
    if (text == "auto") {
        // An empty kernel name stands for auto in the settings; unavailableKernel and the check
        // against --reference both depend on this.
        kernel.clear();
        return {};
    }
    // Only the spelling is checked here. A known kernel that this processor cannot run passes, and
    // unavailableKernel reports it separately.
    for (const char* name : packetKernelNames()) {
        if (text == name) {
            kernel = text;
            return {};
        }
    }
    return optionError(option, "expected " + kernelChoices() + ", got " + quoted(text));
}

using CValueReader = std::string (*)(const std::string& option, const std::string& value, CBatchSettings& settings);
using CText = const std::string&;

// One command-line option: its names, the value it takes, its line in --help,
// and what reads it into the settings.
struct CBatchOption {
    const char* name;       // "--fence"
    const char* shortName;  // "-o", or nullptr
    const char* valueName;  // "LIST", or nullptr for an option without a value
    // The finished text, with defaults and limits already filled in, so --help follows a change of
    // either.
    std::string help;
    CValueReader read;  // given an empty value for an option without one
};

// What a run does without options, as --help gives it.
const CBatchSettings defaults;

std::string byDefault(const std::string& value) { return " (default " + value + ")"; }
std::string byDefault(int value) { return byDefault(std::to_string(value)); }

std::string costsText(const CSahCosts& costs)
{
    // Written in the form and order parseSahCosts reads, so the default shown in --help can be
    // pasted back as a value.
    return shortNumber(costs.traversal) + "," + shortNumber(costs.intersection) + "," + shortNumber(costs.emptyBonus);
}

// A count's limits as --count names them, for any scene: "a count must be at
// least 1" where --fence says "numFenceElements must be at least 1".
std::string countProblem(int count)
{
    const std::string problem = fenceElementsProblem(count);
    const std::string fenceName = "numFenceElements";
    // rfind from position 0 tests for a prefix. An empty problem, meaning the count is fine, does
    // not start with the name and is returned unchanged, so empty still means success.
    return problem.rfind(fenceName, 0) == 0 ? "a count" + problem.substr(fenceName.size()) : problem;
}

// --fence and --count, two names for the scene's object counts; messages name the one used.
std::string parseCounts(CText option, CText text, CBatchSettings& settings)
{
    // The spelling is remembered because the counts are checked against the scene's limits only
    // later, in checkFenceSizes, which has to name the option the user typed.
    settings.countOption = option;
    // Entry 0 of sweptOptions holds a pointer to the settings' list of counts, so the order of
    // that table matters here. The function passed along words only numbers too large for an int;
    // smaller ones outside the limits get through to checkFenceSizes.
    return parseList(option, text, settings.*sweptOptions[0].values,
                     option == "--count" ? countProblem : fenceElementsProblem);
}

// This table serves the lookup, the suggestions for mistyped names and the usage text, so a new
// row appears in all three; the rows' order is that of --help. It is filled at program start in
// order of definition, so defaults must stay above it, as the help texts read from it.
const CBatchOption options[] = {
    {"--size", nullptr, "WxH",
     "image size in pixels" + byDefault(std::to_string(defaults.width) + "x" + std::to_string(defaults.height)),
     [](CText o, CText v, CBatchSettings& s) { return parseSize(o, v, s.width, s.height); }},
    {"--scene", nullptr, "LIST",
     "fence, scatter, clusters or a model file (OBJ, PLY, STL, glTF, ...), or a list of them" +
         byDefault(sceneKindName(defaults.scenes[0])),
     [](CText o, CText v, CBatchSettings& s) {
         // Only noted here. parseScenes reads the models after the last option, so --model-log
         // works even when it follows --scene, and a mistake later on the line is reported before
         // any file is opened.
         s.sceneOption = o;
         s.sceneList = v;
         return std::string();
     }},
    {"--eye", nullptr, "POINT", "X,Y,Z where the camera stands (default 4,8,12; a model's is fitted to its box)",
     [](CText o, CText v, CBatchSettings& s) { return parsePoint(o, v, s.eye); }},
    {"--look-at", nullptr, "POINT", "X,Y,Z the camera looks at (default -10,0,-50; a model's box's centre)",
     [](CText o, CText v, CBatchSettings& s) { return parsePoint(o, v, s.lookAt); }},
    {"--fov", nullptr, "DEGREES", "the camera's vertical field of view" + byDefault(shortNumber(defaults.camera.fov)),
     [](CText o, CText v, CBatchSettings& s) { return parseFov(o, v, s.fov); }},
    {"--light", nullptr, "POINT", "X,Y,Z of the light (default 1e6,1e6,0; a model's: over the camera's shoulder)",
     [](CText o, CText v, CBatchSettings& s) { return parsePoint(o, v, s.light); }},
    {"--model-log", nullptr, nullptr, "Assimp's own messages while it reads a model, on the error stream",
     [](CText, CText, CBatchSettings& s) {
         s.modelLog = true;
         return std::string();
     }},
    {sweptOptions[0].option, nullptr, "LIST",
     std::string(sweptOptions[0].name) + ", 1 to " + std::to_string(maxFenceElements) +
         byDefault(defaults.fenceSizes[0]),
     parseCounts},
    {"--count", nullptr, "LIST", "the same for any scene: its panels or squares", parseCounts},
    {"--seed", nullptr, "N",
     "the random scenes' seed, 0 to " + std::to_string(maxSceneSeed) + byDefault(std::to_string(defaults.seed)),
     [](CText o, CText v, CBatchSettings& s) { return parseSeed(o, v, s.seed); }},
    {sweptOptions[1].option, nullptr, "LIST",
     sweptOptions[1].name + byDefault(std::to_string(defaults.leafSizes[0]) + "; " +
                                      std::to_string(sahDefaultLeafSize) + " for sah"),
     [](CText o, CText v, CBatchSettings& s) {
         // Set even if the list turns out bad, since the settings are then dropped. It tells a
         // leaf size the user chose from the default, which is another one for sah.
         s.leafGiven = true;
         return parseList(o, v, s.*sweptOptions[1].values);
     }},
    {sweptOptions[2].option, nullptr, "LIST",
     sweptOptions[2].name + std::string(", or auto: ") + automaticDepthRule +
         byDefault(std::to_string(defaults.depths[0]) + "; auto for sah"),
     [](CText o, CText v, CBatchSettings& s) { return parseDepths(o, v, s); }},
    {"--split", nullptr, "LIST",
     "midpoint (of the longest axis) or sah (surface area heuristic)" + byDefault(splitRuleName(defaults.splits[0])),
     [](CText o, CText v, CBatchSettings& s) { return parseSplits(o, v, s.splits); }},
    {"--sah-cost", nullptr, "COSTS",
     "T,I,E: sah's traversal step, object test, empty-side bonus" + byDefault(costsText(defaults.sahCosts)),
     [](CText o, CText v, CBatchSettings& s) { return parseSahCosts(o, v, s.sahCosts); }},
    {"--uniform-rays", nullptr, "N",
     "uniform random lines through the root box per setting, 0 for none" + byDefault(int(defaults.uniformRays)),
     [](CText o, CText v, CBatchSettings& s) { return parseCountOrNone(o, v, maxUniformRays, s.uniformRays); }},
    {"--frames", nullptr, "K",
     "trees built and frames traced per setting: median, min and max" + byDefault(defaults.frames),
     [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxBatchFrames, s.frames); }},
    {"--threads", nullptr, "N", "worker threads (default: the hardware threads it may run on)",
     [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxBatchThreads, s.threads); }},
    {"--output", "-o", "FILE", "write the image (of the last setting of a sweep), .png or .ppm; - for stdout",
     [](CText o, CText v, CBatchSettings& s) { return parseImagePath(o, v, s, false); }},
    {"--png", nullptr, "FILE", "the same, always as PNG",
     [](CText o, CText v, CBatchSettings& s) { return parseImagePath(o, v, s, true); }},
    {"--csv", nullptr, "FILE", "write the sweep table as CSV; - for stdout",
     [](CText o, CText v, CBatchSettings& s) { return parsePath(o, v, s.csvPath); }},
    {"--plot", nullptr, "FILE",
     "plot leaf visits, tests per ray and times with gnuplot (sweeps only): .png, .svg or .pdf",
     [](CText o, CText v, CBatchSettings& s) { return parsePlotPath(o, v, s.plotPath); }},
    {"--cost-image", nullptr, "PREFIX",
     "leaf visits, tests and time per pixel: PREFIX-leafs/tests/time.png, .csv (or .ppm)",
     [](CText o, CText v, CBatchSettings& s) { return parsePicturePath(o, v, s.costImagePrefix); }},
    {"--cost-scale", nullptr, "SCALE",
     "linear or log: colour scale of cost and difference pictures" + byDefault(costScaleWord(defaults.costScale)),
     [](CText o, CText v, CBatchSettings& s) { return parseCostScale(o, v, s.costScale); }},
    {"--cost-range", nullptr, "RANGE", "sweep (one colour scale for every setting, the default) or own",
     [](CText o, CText v, CBatchSettings& s) { return parseCostRange(o, v, s.costRange); }},
    {"--diff-image", nullptr, "PREFIX", "the change per pixel from the first of two settings to the second",
     [](CText o, CText v, CBatchSettings& s) { return parsePicturePath(o, v, s.differencePrefix); }},
    {"--tree-image", nullptr, "FILE", "the tree from above and the side, .png or .ppm; cells in FILE-cells.csv",
     [](CText o, CText v, CBatchSettings& s) { return parsePicturePath(o, v, s.treeImagePath); }},
    {"--tree-view", nullptr, "VIEW",
     std::string("camera (what the camera sees") + (defaults.treeView == CTreeView::camera ? ", the default" : "") +
         ") or all" + (defaults.treeView == CTreeView::all ? " (the default)" : "") + ": the tree picture's view",
     [](CText o, CText v, CBatchSettings& s) { return parseTreeView(o, v, s.treeView); }},
    {"--report", nullptr, "DIR", "a report page DIR/index.html: settings, table, plot, each setting's pictures",
     [](CText o, CText v, CBatchSettings& s) {
         // A report is a directory of files, so "-" is refused before parsePath, which would
         // accept it as an ordinary name.
         if (v == standardOutputName)
             return optionError(o, "writes several files, so it cannot write standard output ('-')");
         return parsePath(o, v, s.reportDirectory);
     }},
    {"--plot-time-limit", nullptr, "S", "seconds gnuplot may take before it is ended" + byDefault(defaults.plotTimeLimit),
     [](CText o, CText v, CBatchSettings& s) { return parseCount(o, v, maxPlotTimeLimit, s.plotTimeLimit); }},
    {"--reference", nullptr, nullptr, "trace with the reference pixel loop instead of the packet tracer",
     [](CText, CText, CBatchSettings& s) {
         s.reference = true;
         return std::string();
     }},
    {"--kernel", nullptr, "NAME", "packet kernel: auto (the widest the processor runs, the default), avx2, sse2 or scalar",
     [](CText o, CText v, CBatchSettings& s) { return parseKernel(o, v, s.kernel); }},
    {"--quiet", "-q", nullptr, "print nothing but errors",
     [](CText, CText, CBatchSettings& s) {
         s.quiet = true;
         return std::string();
     }},
    {"--version", nullptr, nullptr, "print the version",
     [](CText, CText, CBatchSettings& s) {
         s.version = true;
         return std::string();
     }},
    {"--help", "-h", nullptr, "show this text",
     [](CText, CText, CBatchSettings& s) {
         s.help = true;
         return std::string();
     }},
};

const CBatchOption* findOption(const std::string& spelt)
{
    // Names must match exactly; abbreviations are not expanded. The pointer returned leads into
    // the static table, so it stays valid and is not the caller's to free.
    for (const CBatchOption& option : options)
        if (spelt == option.name || (option.shortName != nullptr && spelt == option.shortName))
            return &option;
    return nullptr;
}

std::string unknownOption(const std::string& spelt)
{
    // Long and short names are both candidates, so a mistyped option can be answered with either.
    std::vector<std::string> names;
    for (const CBatchOption& option : options) {
        names.push_back(option.name);
        if (option.shortName != nullptr)
            names.push_back(option.shortName);
    }
    const std::string nearest = nearestName(spelt, names);
    return batchPrefix + std::string("unknown option ") + quoted(spelt) +
           (nearest.empty() ? std::string() : "; did you mean " + quoted(nearest) + "?");
}

// Fence sizes outside the scene's limits, in the words RayTracer uses.
std::string checkFenceSizes(const std::string& option, const std::vector<int>& fenceSizes)
{
    for (const int n : fenceSizes) {
        // Uses the same wording functions as parseCounts, so a count gets the same kind of message
        // whether it is just past the limit or past the int range.
        const std::string problem = option == "--count" ? countProblem(n) : fenceElementsProblem(n);
        if (!problem.empty())
            return optionError(option, problem + ", got " + std::to_string(n));
    }
    return {};
}

// An argument as a shell would take it back: bare when it is plain, else in
// single quotes (no accepted argument holds a quote or a control character).
std::string shellWord(const std::string& argument)
{
    const char* const plain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=+.,:/@%";
    // An empty argument has no character outside the plain set, so it is tested for separately;
    // written bare it would vanish from the recorded command line.
    if (!argument.empty() && argument.find_first_not_of(plain) == std::string::npos)
        return argument;
    return quoted(argument);
}

int defaultThreads()
{
    // Capped so that the default obeys the same limit as a number given to --threads.
    return std::min(usableThreads(), maxBatchThreads);
}

}  // namespace

std::string batchUsage()
{
    // Two passes: the left column's width is known only after the last option has been measured,
    // so the lines are stored first and written afterwards.
    std::vector<std::pair<std::string, std::string>> lines;
    std::size_t width = 0;
    for (const CBatchOption& option : options) {
        // Six characters either way: two blanks, "-o" and ", " for an option with a short name,
        // six blanks for one without. The long names therefore start in the same column.
        std::string left = option.shortName != nullptr ? std::string("  ") + option.shortName + ", " : "      ";
        left += option.name;
        if (option.valueName != nullptr)
            left += std::string(" ") + option.valueName;
        width = std::max(width, left.size());
        lines.emplace_back(left, option.help);
    }
    std::string text = "Usage: RayTracerBatch [options]\n"
                       "Traces a scene without a window, for one tree setting or a sweep of them.\n"
                       "\n";
    for (const auto& [left, help] : lines)
        text += left + std::string(width + 2 - left.size(), ' ') + help + "\n";
    text += "\n"
            "LIST is a value (5), a list (1,2,5), an inclusive range (1:10), a range with a\n"
            "step (0:30:5) or a mix (1:3,8). Every long option also takes the form --option=value.\n"
            "With one setting the output is RayTracer's followed by a timing line; with several,\n"
            "one table row per setting, scene outermost, then its count, leaf, depth and split\n"
            "rule. On a terminal, a line on the error stream shows how far each long tree build\n"
            "and frame, and a sweep, have come.\n"
            "\n"
            "sah cuts a node at the face of an object's box where T + I x (each side's share of\n"
            "the node's surface area x its objects), less the share E of that when one side is\n"
            "empty, is least; an object whose face is the plane is listed on its own side only.\n"
            "A split dearer than the leaf (I x its objects) is made twice along a path at most;\n"
            "a node stays a leaf below 16 objects when its best split costs over 4 x the leaf,\n"
            "and where no face lies inside it.\n"
            "1,80,0.5 are the classic textbook kd-tree's costs; its newer edition uses 1,5,0.5.\n"
            "\n"
            "The table's cam, shd and rfl columns are per camera, shadow or reflected ray that\n"
            "met the scene box. A test found a hit (camHits...) when the object's intersection\n"
            "test returned one, whether or not it became the nearest or lay past the leaf.\n"
            "The uni columns are per uniform line through the root box (--uniform-rays), a point\n"
            "on its surface by area and a cosine-weighted direction inward, the same lines for\n"
            "every setting of a scene: uniVisits and uniTests followed through the whole box (as\n"
            "predVisits and predTests predict), uniHitVisits and uniHitTests stopped at the first hit.\n";
    return text;
}

std::string batchVersion() { return std::string(batchProgram) + " " + CORVEL_VERSION + "\n"; }

std::string parseBatchOptions(int argc, const char* const* argv, CBatchSettings& settings)
{
    // The readers fill this copy and not the caller's settings, which stay untouched whenever an
    // error is returned. They may therefore leave a value half set when they fail.
    CBatchSettings result;
    result.threads = defaultThreads();
    // The command line is recorded under a fixed name instead of argv[0], so it does not depend on
    // how the program was started. Arguments that are refused later do not matter, as the record
    // is then dropped with the rest.
    result.commandLine = "RayTracerBatch";
    for (int i = 1; i < argc; ++i)
        result.commandLine += " " + shellWord(argv[i]);

    std::vector<std::string> given;  // the options read, by their long names
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // An argument such as "-5" in an option's place is called unexpected and not an unknown
        // option. Negative values are not affected: in "--eye -10,0,5" the second word is consumed
        // as the value and never gets here.
        const bool isNumber = argument.size() >= 2 && argument[1] >= '0' && argument[1] <= '9';
        if (argument.size() < 2 || argument[0] != '-' || argument == "--" || isNumber)
            return batchPrefix + std::string("unexpected argument ") + quoted(argument);

        // --name=value, --name value, or a short name alone followed by its value.
        const bool isLong = argument.compare(0, 2, "--") == 0;
        // Only long options take an attached value. "-o=a.png" is looked up whole, is not found
        // and is reported as unknown.
        const std::size_t equals = isLong ? argument.find('=') : std::string::npos;
        const std::string spelt = argument.substr(0, equals);
        const CBatchOption* option = findOption(spelt);
        if (option == nullptr || (!isLong && spelt != option->shortName))
            return unknownOption(spelt);

        std::string value;
        if (option->valueName == nullptr) {
            // "--quiet=1" is refused instead of being taken as "--quiet" with the rest ignored.
            if (equals != std::string::npos)
                return optionError(spelt, "takes no value");
        } else if (equals != std::string::npos) {
            // Cut at the first equals sign, so the value may hold more of them. It may also be
            // empty, as in "--csv=", and is then left for the reader to refuse.
            value = argument.substr(equals + 1);
        } else {
            if (i + 1 >= argc)
                return optionError(spelt, "missing value");
            // Advancing i keeps the value from being read as an option in the next round. It is
            // taken even if it starts with a dash, which negative numbers and "-" for standard
            // output need.
            value = argv[++i];
        }

        // The reader gets the spelling typed, not the table's name, so its messages match what the
        // user wrote. An option given twice is read twice, and the later value normally replaces
        // the earlier one.
        const std::string error = option->read(spelt, value, result);
        if (!error.empty())
            return error;
        // Stored under the long name, so the checks below need not know about short forms.
        given.push_back(option->name);
    }
    const auto wasGiven = [&given](const char* name) { return std::find(given.begin(), given.end(), name) != given.end(); };
    // Both options write the same list, so without this check the later one would silently replace
    // the earlier.
    if (wasGiven("--fence") && wasGiven("--count"))
        return batchPrefix + std::string("--fence and --count: two names for the scene's count; give one of them");
    // Checked after the loop, so it does not matter whether --split comes before or after
    // --sah-cost.
    if (wasGiven("--sah-cost") &&
        std::find(result.splits.begin(), result.splits.end(), CSplitRule::CKind::sah) == result.splits.end())
        return optionError("--sah-cost", "sets the costs of the sah split rule, and --split has no sah");

    // With --help or --version nothing is going to be traced, so no model is read and the settings
    // need not fit together. The two checks above still apply.
    if (!result.help && !result.version) {
        // sceneOption is tested as well because "--scene=" leaves the list empty though the option
        // was given; it goes to parseScenes instead of passing for the default scene.
        if (!result.sceneList.empty() || !result.sceneOption.empty()) {
            const std::string sceneError = parseScenes(result.sceneOption, result.sceneList, result);
            if (!sceneError.empty())
                return sceneError;
        }
        // Has to follow parseScenes: until then the settings hold the default scene, not the ones
        // the camera will look at.
        const std::string viewError = viewsProblem(result);
        if (!viewError.empty())
            return batchPrefix + std::string("--eye, --look-at: ") + viewError;
        // Also runs when no count was given, and then checks the default one.
        const std::string fenceError = checkFenceSizes(result.countOption, result.fenceSizes);
        if (!fenceError.empty())
            return fenceError;
        // Each list has its own limit, but the lists are combined with each other: five lists of
        // ten values already make 100000 settings. The total is therefore limited separately,
        // before any work starts.
        if (result.settingCount() > maxSweepSettings)
            return batchPrefix + std::string("--scene, --fence, --leaf, --depth, --split: too many settings (") +
                   std::to_string(result.settingCount()) + "); at most " + std::to_string(maxSweepSettings);
        if (!result.plotPath.empty() && !result.isSweep())
            return optionError("--plot", "needs a sweep: a list or range in --scene, --fence, --leaf, --depth or --split");
        // --kernel auto leaves the name empty, so it may be combined with --reference; only a
        // kernel asked for by name conflicts.
        if (!result.kernel.empty() && result.reference)
            return optionError("--kernel", "chooses a packet kernel, and --reference traces without one");
        // The picture shows the change from one setting to another, so it needs a first and a
        // second and has no place for a third.
        if (!result.differencePrefix.empty() && result.settingCount() != 2)
            return optionError("--diff-image", "needs exactly two settings, got " +
                                                   std::to_string(result.settingCount()));
    }
    settings = result;
    return {};
}

std::string unavailableKernel(const CBatchSettings& settings)
{
    // An empty name is auto, which cannot fail here. This is separate from parseBatchOptions,
    // which accepts a known kernel without asking whether the processor runs it, so a caller has
    // to ask here before tracing.
    if (settings.kernel.empty() || availablePacketKernel(settings.kernel) != nullptr)
        return {};
    std::string runs;
    const std::vector<const CPacketKernel*>& kernels = availablePacketKernels();
    for (std::size_t i = kernels.size(); i-- > 0;)
        runs += (i + 1 == kernels.size() ? "" : i == 0 ? " and " : ", ") + std::string(kernels[i]->name);
    return optionError("--kernel", "this processor cannot run the " + settings.kernel + " kernel; it runs " + runs);
}
