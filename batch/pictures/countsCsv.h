#pragma once

#include <string>

#include "display/pixelCounts.h"

// A grid of counts as comma-separated values: one line per image row, top row
// first, one value per pixel from left to right, as the picture shows them.
std::string countsCsv(const CCountVector& values, int width, int height);

// The difference second - first of two grids of one size, in the same form.
std::string differenceCsv(const CCountVector& first, const CCountVector& second, int width,
                          int height);
