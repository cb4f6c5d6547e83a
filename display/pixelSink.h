#pragma once

#include "maths/colour.h"

// Where the traced pixels of an image go: the window's GL points or an image
// buffer. Rows arrive bottom first, pixels left to right within a row.
class CPixelSink {
public:
    virtual ~CPixelSink() = default;
    virtual void beginRow(int /*row*/) {}
    virtual void pixel(int column, int row, const CColour& colour) = 0;
    // count pixels of a row from firstColumn on, as that many calls of pixel.
    virtual void pixels(int firstColumn, int row, int count, const CColour* colours)
    {
        for (int k = 0; k < count; ++k)
            pixel(firstColumn + k, row, colours[k]);
    }
    // The same, the colours given channel by channel: pixel k is (red[k],
    // green[k], blue[k]).
    virtual void pixelChannels(int firstColumn, int row, int count, const float* red, const float* green,
                               const float* blue)
    {
        for (int k = 0; k < count; ++k)
            pixel(firstColumn + k, row, CColour(red[k], green[k], blue[k]));
    }
    virtual void endRow(int /*row*/) {}

    // A sink that wants each pixel's cost says so once per call of the pixel
    // loop; the loop then hands over, after each pixel, the leaf visits and
    // intersection tests that pixel's rays made on the calling thread.
    virtual bool wantsPixelCounts() const { return false; }
    virtual void pixelCounts(int /*column*/, int /*row*/, long long /*leafsVisited*/, long long /*intersectionTests*/)
    {
    }
    // With the counts, the nanoseconds the pixel's rays took on the steady clock.
    virtual void pixelTime(int /*column*/, int /*row*/, long long /*nanoseconds*/) {}
};
