/*
 * Formats numbers through a string stream made afresh in each call, so no precision or flag
 * carries over.
 */
#include "batch/options/numberText.h"

#include <sstream>

std::string fixedDecimals(double value, int decimals)
{
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

std::string shortNumber(double value)
{
    std::ostringstream text;
    text << value;
    return text.str();
}
