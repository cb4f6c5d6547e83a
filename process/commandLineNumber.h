#pragma once

#include <string>

// A decimal number at the start of a text: one optional sign, then the digits
// up to the first other character.
struct CLeadingNumber {
    const char* end = nullptr;  // the first character after the digits (or after the sign)
    bool hasDigits = false;
    int outside = 0;  // -1 below the int range, +1 above it, 0 within it
    int value = 0;    // the number, when it is within the int range
};

// Reads the number text starts with; it skips no white space.
CLeadingNumber readLeadingNumber(const char* text);

// Reads a number of RayTracer's command line as atoi reads it: leading white
// space, one optional sign, then decimal digits up to the first other character;
// text without digits reads as 0. Returns false, leaving value alone, when the
// digits make a number outside the int range.
bool readCommandLineNumber(const char* text, int& value);

// Reads a number as readCommandLineNumber does; one beyond the int range reads
// as the end it passed (INT_MAX or INT_MIN), for a value whose own limits lie within it.
int readClampedCommandLineNumber(const char* text);

// Reads the number named name into value; for one outside the int range,
// returns the fatal text ("maxTreeDepth is out of range: it must be at most
// 2147483647"), naming the end it passed with that end's own bound (lowest or
// highest, the limits of the value's consumer). Else returns "".
std::string readCommandLineValue(const char* name, const char* text, int lowest, int highest, int& value);
