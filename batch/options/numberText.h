#pragma once

#include <string>

// Numbers in the batch tool's tables, captions and labels.

// With a fixed number of decimals: fixedDecimals(2.5, 2) is "2.50".
std::string fixedDecimals(double value, int decimals);

// As a stream writes it by default: up to six significant digits without
// trailing zeros, "3.94118", "0.5", "1e+06".
std::string shortNumber(double value);
