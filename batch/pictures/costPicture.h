#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/pictures/cairoCanvas.h"
#include "display/costMap.h"

// How many canvas pixels a side of a map's pixel takes: a small map is zoomed
// by whole pixels until it is at least as wide as the caption (620 pixels),
// as far as 1200 rows allow; 1 for a map that wide or that tall already.
int costPictureZoom(int width, int height);

// "850 ns", "12.5 µs", "3.20 ms", "1.50 s": a time per pixel as the pictures write it.
std::string durationText(long long nanoseconds);

// One counter as a false-colour picture: its top-left corner is the map, each
// pixel a square of costPictureZoom pixels, in the orientation of the image;
// below it a colour bar with its numeric scale, the setting (as settingText
// gives it) and the frame's total, scaled with the canvas past 620 pixels. The colours run up to the
// picture's largest count, or to rangeMaximum when that is larger (one range
// for several pictures). Check problem() on the result.
std::unique_ptr<CCanvas> costPicture(const CPixelCounts& counts, CCostCounter counter, const std::string& settingText,
                                     CCountScale scale, long long rangeMaximum = 0);

// What changed from the first setting to the second, pixel by pixel: red where
// the second makes more, blue where it makes fewer, white where they agree,
// laid out as costPicture. The two must be of one size.
std::unique_ptr<CCanvas> differencePicture(const CPixelCounts& first, const CPixelCounts& second,
                                           CCostCounter counter, const std::string& firstText,
                                           const std::string& secondText, CCountScale scale);
