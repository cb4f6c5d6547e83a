#pragma once

#include <string>
#include <vector>

// How counts from 0 to a maximum map to the colour maps: evenly, or by
// log(1 + count), which keeps the many small counts apart from a few huge ones.
enum class CCountScale { linear, logarithmic };

// Where count lies between 0 (for 0) and 1 (for maximum); 0 when maximum is 0.
double scalePosition(CCountScale scale, double count, double maximum);

// The step of about six round intervals over span: the least of 1, 2 or 5
// times a power of ten that is at least a sixth of it. span must be positive.
double roundStep(double span);

// Round values from 0 to maximum for a colour bar's labels, in increasing
// order, always holding 0 and maximum.
std::vector<long long> scaleTicks(CCountScale scale, long long maximum);

// "linear" or "logarithmic", as the option reads it.
const char* scaleName(CCountScale scale);
