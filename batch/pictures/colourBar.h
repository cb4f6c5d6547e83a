#pragma once

#include <string>
#include <vector>

#include "batch/pictures/cairoCanvas.h"
#include "display/colourMap.h"

// One labelled mark on a colour bar, at position 0 (left end) to 1 (right end).
struct CBarTick {
    double position = 0.0;
    std::string label;
};

// A horizontal colour bar with its ticks and their labels below it: colourAt
// gives the colour at each position from 0 to 1.
void drawColourBar(CCanvas& canvas, double x, double y, double width, double height, CRgb (*colourAt)(double),
                   const std::vector<CBarTick>& ticks);
