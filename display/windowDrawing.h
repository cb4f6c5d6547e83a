#pragma once

#include <string>
#include <vector>

#include "display/image.h"

// Sets the GL state under which every frame stores the colours the batch
// tool's image holds, under any driver; once, after the window is made.
void keepColoursExact();

// Sets GL's coordinates to pixels of a window of columns x rows, (0, 0) at
// its bottom-left corner, for flat drawing without lighting.
void pixelProjection(int columns, int rows);

// Draws an 8-bit image into the current GLUT window as the window draws a
// traced frame: one GL point at each pixel's centre, the image's top row at
// the window's top.
void drawImage(const CImage& image);

// A few lines of text on a dark box in the top-left corner of a window of
// width x height, over whatever is drawn there.
void drawOverlay(const std::vector<std::string>& lines, int width, int height);
