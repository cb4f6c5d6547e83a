#pragma once

#include <string>

#include "display/image.h"

// Empty when the two images are equal pixel for pixel; otherwise how many
// pixels differ and the first of them, top row first, or how the sizes differ.
std::string imageDifference(const CImage& expected, const CImage& actual);
