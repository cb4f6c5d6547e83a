#pragma once

#include <atomic>
#include <functional>

#include "display/image.h"

// A frame the window traces, and what it does besides drawing: keep a copy of
// its pixels, count finished rows for a progress display, and ask after each
// row whether to go on.
struct CWindowFrame {
    int width = 0;
    int height = 0;
    CImage* kept = nullptr;                // when given, receives the frame's pixels
    std::atomic<int>* rowsDone = nullptr;  // when given, one more for each finished row
    std::function<bool()> stop;            // when given, true ends the frame after the row
};
