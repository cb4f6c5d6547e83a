/*
 * Parses decimal integers, reporting overflow instead of wrapping. One digit reader yields the
 * value and a range flag; the three command-line readers reach it through a helper that skips
 * white space, and turn the flag into failure, a clamped value or a message.
 */
#include "process/commandLineNumber.h"

#include <cctype>
#include <climits>
#include <string>

CLeadingNumber readLeadingNumber(const char* text)
{
    CLeadingNumber number;
    const char* c = text;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';

    // The magnitude stops growing once it is past every int.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    for (; *c >= '0' && *c <= '9'; ++c) {
        number.hasDigits = true;
        // At most 2147483648 is multiplied, giving at most 21474836489, which fits long long;
        // further digits are still consumed, so end passes them.
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*c - '0');
    }
    number.end = c;

    const long long signedValue = negative ? -magnitude : magnitude;
    // The sign is applied first, so -2147483648 is within range while 2147483648 is outside.
    number.outside = signedValue > INT_MAX ? 1 : signedValue < INT_MIN ? -1 : 0;
    if (number.outside == 0)
        number.value = int(signedValue);
    return number;
}

namespace {

CLeadingNumber readAfterSpace(const char* text)
{
    while (std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    return readLeadingNumber(text);
}

}  // namespace

bool readCommandLineNumber(const char* text, int& value)
{
    const CLeadingNumber number = readAfterSpace(text);
    if (number.outside != 0)
        return false;
    value = number.value;
    return true;
}

int readClampedCommandLineNumber(const char* text)
{
    const CLeadingNumber number = readAfterSpace(text);
    return number.outside > 0 ? INT_MAX : number.outside < 0 ? INT_MIN : number.value;
}

std::string readCommandLineValue(const char* name, const char* text, int lowest, int highest, int& value)
{
    const CLeadingNumber number = readAfterSpace(text);
    // lowest and highest only word the message; a value within int is not checked against them.
    if (number.outside == 0) {
        value = number.value;
        return {};
    }
    return std::string(name) + " is out of range: it must be " +
           (number.outside < 0 ? "at least " + std::to_string(lowest) : "at most " + std::to_string(highest));
}
