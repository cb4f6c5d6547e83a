#pragma once

#include "maths/colour.h"

// Where the traced pixels of an image go: the window's GL points or an image
// buffer. Rows arrive bottom first, pixels left to right within a row.
class CPixelSink {
public:
    virtual ~CPixelSink() = default;
    virtual void beginRow(int /*row*/) {}
    virtual void pixel(int column, int row, const CColour& colour) = 0;
    virtual void endRow(int /*row*/) {}
};
