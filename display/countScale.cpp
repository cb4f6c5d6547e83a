/*
 * Places counts along a colour scale and picks round values to label it. The labels are filtered
 * with the same position function that places the counts, so their spacing is judged as it will
 * appear on the chosen scale.
 */
#include "display/countScale.h"

#include <algorithm>
#include <climits>
#include <cmath>

double roundStep(double span)
{
    const double least = span / 6.0;
    // The power of ten at or below least: span 100 gives least 16.7 and power 10, so the step is
    // 20.
    const double power = std::pow(10.0, std::floor(std::log10(least)));
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= least)
            return m * power;
    return 10.0 * power;
}

double scalePosition(CCountScale scale, double count, double maximum)
{
    // Also keeps an all-zero map from dividing by zero.
    if (!(maximum > 0.0))
        return 0.0;
    if (scale == CCountScale::logarithmic)
        return std::log1p(count) / std::log1p(maximum);
    return count / maximum;
}

std::vector<long long> scaleTicks(CCountScale scale, long long maximum)
{
    std::vector<long long> ticks{0};
    if (maximum <= 0)
        return ticks;
    std::vector<long long> inner;
    if (scale == CCountScale::logarithmic) {
        // The second bound keeps power *= 10 from overflowing.
        for (long long power = 1; power < maximum && power <= LLONG_MAX / 10; power *= 10)
            inner.push_back(power);
    } else {
        // Counts are whole: no step below 1.
        const long long step = std::max(1LL, static_cast<long long>(roundStep(double(maximum))));
        // Stops short of maximum, which is added once at the end. For 21 the step is 5, and 20 is
        // then dropped at position 0.95, leaving 0, 5, 10, 15, 21.
        for (long long k = 1; k <= (maximum - 1) / step; ++k)
            inner.push_back(k * step);
    }
    // A label too near the maximum's would run into it.
    for (const long long value : inner)
        if (scalePosition(scale, double(value), double(maximum)) < 0.9)
            ticks.push_back(value);
    ticks.push_back(maximum);
    return ticks;
}

const char* scaleName(CCountScale scale) { return scale == CCountScale::logarithmic ? "logarithmic" : "linear"; }
