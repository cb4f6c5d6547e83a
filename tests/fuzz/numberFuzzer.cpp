// libFuzzer target of the number readers: RayTracer's atoi-like reading of
// its three numbers, and RayTracerBatch's whole-text integers and value lists.
// Each reading is checked against a plain one of the same text: white space
// (RayTracer only), one sign, decimal digits; in the int range or past it.

#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "process/commandLineNumber.h"
#include "batch/options/commandLine.h"

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The sign and digits at the start of text, read as decimal text: whether
// there are digits, and the value when it lies within int, else the side it
// passed (-1 below, +1 above).
struct CPlainNumber {
    bool hasDigits = false;
    int outside = 0;
    long long value = 0;
    std::size_t length = 0;  // sign and digits
};

CPlainNumber readPlain(const std::string& text)
{
    CPlainNumber number;
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    std::string digits;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        digits += text[i];
    number.length = i;
    number.hasDigits = !digits.empty();
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "" : digits.substr(first);
    // Ten digits or fewer fit a long long; then the int bounds decide.
    if (digits.size() > 10) {
        number.outside = negative ? -1 : 1;
        return number;
    }
    const long long magnitude = digits.empty() ? 0 : std::stoll(digits);
    number.value = negative ? -magnitude : magnitude;
    number.outside = number.value > INT_MAX ? 1 : number.value < INT_MIN ? -1 : 0;
    return number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bytes.substr(0, bytes.find('\0'));  // what a C string of the input holds

    const CPlainNumber plain = readPlain(text);
    const CLeadingNumber leading = readLeadingNumber(text.c_str());
    require(leading.hasDigits == plain.hasDigits);
    require(leading.end == text.c_str() + plain.length);
    require(leading.outside == plain.outside);
    require(leading.outside != 0 || leading.value == plain.value);

    // RayTracer skips white space first, as atoi does, and agrees with atoi within int.
    std::size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start])))
        ++start;
    const CPlainNumber spaced = readPlain(text.substr(start));
    int value = 12345;
    const bool within = readCommandLineNumber(text.c_str(), value);
    require(within == (spaced.outside == 0));
    if (within)
        require(value == spaced.value && value == std::atoi(text.c_str()));
    else
        require(value == 12345);

    // RayTracerBatch wants the whole text to be the number.
    int whole = 12345;
    const CIntegerText read = parseInteger(bytes, whole);
    const bool isNumber = plain.hasDigits && plain.length == bytes.size();
    require(read == (!isNumber ? CIntegerText::invalid : plain.outside != 0 ? CIntegerText::outOfRange : CIntegerText::valid));
    require(read == CIntegerText::valid ? whole == plain.value : whole == 12345);

    // A list either fails, leaving the values alone, or keeps at most the limit.
    std::vector<int> values{7};
    const std::string error = parseValueList(bytes, values);
    if (!error.empty())
        require(values == std::vector<int>{7});
    else
        require(!values.empty() && values.size() <= maxListValues);
    return 0;
}
