#pragma once

#include <string>

// The largest window the program traces: each side within what GL can draw
// (GL_MAX_VIEWPORT_DIMS; drivers fail on larger drawables) and the area
// within what memory holds for the driver's framebuffer and the window's own
// copies of a frame.
struct CWindowFit {
    int width = 0;
    int height = 0;
    std::string reason;  // why the window had to shrink; empty when it fits
};

// Memory a window pixel may take: the framebuffer, the kept image, and the
// cost views' counts and maps, with room to spare.
constexpr long long bytesPerWindowPixel = 32;

// The window of width x height, or the largest one like it that fits both
// limits: sides cut to the GL limit, then both sides scaled down alike until
// the area is within maxPixels.
CWindowFit fitWindow(int width, int height, int glMaxWidth, int glMaxHeight, long long maxPixels);

// The pixels memory allows: half of the machine's memory at bytesPerWindowPixel.
long long windowPixelBudget();
