/*
 * Reads the leading integer of an argument into an int, and words the error when it lies beyond
 * int.
 */
#include "app/commandLineNumber.h"

#include <cctype>
#include <climits>
#include <string>

// Reading ends at the first non-digit, so "12x" gives 12 and empty text 0; value is untouched on
// false.
bool readCommandLineNumber(const char* text, int& value)
{
    const char* c = text;
    while (std::isspace(static_cast<unsigned char>(*c)))
        ++c;
    bool negative = false;
    if (*c == '+' || *c == '-')
        negative = *c++ == '-';

    // The magnitude stops growing once it is past every int.
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long magnitude = 0;
    // Magnitude peaks at 2147483648 * 10 + 9, which long long holds; later digits are skipped.
    for (; *c >= '0' && *c <= '9'; ++c)
        if (magnitude <= limit)
            magnitude = magnitude * 10 + (*c - '0');

    const long long number = negative ? -magnitude : magnitude;
    if (number > INT_MAX || number < INT_MIN)
        return false;
    value = int(number);
    return true;
}

// lowest and highest only word the message: any number that fits int is accepted, even outside
// them.
std::string readCommandLineValue(const char* name, const char* text, int lowest, int highest, int& value)
{
    if (readCommandLineNumber(text, value))
        return {};
    // Only the sign is left to tell which end was passed.
    const char* c = text;
    while (std::isspace(static_cast<unsigned char>(*c)))
        ++c;
    return std::string(name) + " is out of range: it must be " +
           (*c == '-' ? "at least " + std::to_string(lowest) : "at most " + std::to_string(highest));
}
