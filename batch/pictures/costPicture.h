#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/pictures/cairoCanvas.h"
#include "display/costMap.h"

// One counter as a false-colour picture: its top-left counts.width x
// counts.height pixels are the map, pixel for pixel and in the orientation of
// the image; below them a colour bar with its numeric scale, the setting
// (as settingText gives it) and the frame's total. The colours run up to the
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
