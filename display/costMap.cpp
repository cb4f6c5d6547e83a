/*
 * Turns per-pixel counts into false-colour pictures: a counter is picked, its values are scaled
 * against one maximum, and each resulting position is looked up in a colour map.
 */
#include "display/costMap.h"

#include <algorithm>
#include <cstdlib>

const CCountVector& counterValues(const CPixelCounts& counts, CCostCounter counter)
{
    return counter == CCostCounter::leafsVisited        ? counts.leafsVisited
           : counter == CCostCounter::intersectionTests ? counts.intersectionTests
                                                        : counts.nanoseconds;
}

const char* counterFileWord(CCostCounter counter)
{
    return counter == CCostCounter::leafsVisited ? "leafs" : counter == CCostCounter::intersectionTests ? "tests" : "time";
}

CRgb costColour(CCountScale scale, long long count, long long maximum)
{
    return sequentialColour(scalePosition(scale, double(count), double(maximum)));
}

CRgb differenceColour(CCountScale scale, long long difference, long long maximumMagnitude)
{
    // The scale sees only the magnitude and the sign is put back afterwards, so -5 and 5 land
    // equally far from the middle of the map.
    const double magnitude = scalePosition(scale, double(std::llabs(difference)), double(maximumMagnitude));
    return divergingColour(difference < 0 ? -magnitude : magnitude);
}

CImage costMap(const CPixelCounts& counts, CCostCounter counter, CCountScale scale, long long rangeMaximum)
{
    CImage map(counts.width, counts.height);
    const CCountVector& values = counterValues(counts, counter);
    // An empty frame has no largest element to dereference, hence the 0.
    const long long most = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    // rangeMaximum can only widen the range: with a most of 40, 100 gives 100 but 10 still gives
    // 40.
    const long long maximum = std::max(most, rangeMaximum);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const CRgb colour = costColour(scale, values[i], maximum);
        std::copy(colour.begin(), colour.end(), map.rgb.begin() + std::ptrdiff_t(3 * i));
    }
    return map;
}
