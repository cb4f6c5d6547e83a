#include "display/countScale.h"

#include <climits>
#include <cmath>

double scalePosition(CCountScale scale, double count, double maximum)
{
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
        for (long long power = 1; power < maximum && power <= LLONG_MAX / 10; power *= 10)
            inner.push_back(power);
    } else {
        // A step of 1, 2 or 5 times a power of ten giving at most six intervals.
        long long step = 1;
        for (long long power = 1;; power *= 10) {
            if (power > LLONG_MAX / 30 || maximum <= 6 * power) { step = power; break; }
            if (maximum <= 12 * power) { step = 2 * power; break; }
            if (maximum <= 30 * power) { step = 5 * power; break; }
        }
        for (long long value = step; value < maximum; value += step)
            inner.push_back(value);
    }
    // A label too near the maximum's would run into it.
    for (const long long value : inner)
        if (scalePosition(scale, double(value), double(maximum)) < 0.9)
            ticks.push_back(value);
    ticks.push_back(maximum);
    return ticks;
}

const char* scaleName(CCountScale scale) { return scale == CCountScale::logarithmic ? "logarithmic" : "linear"; }
