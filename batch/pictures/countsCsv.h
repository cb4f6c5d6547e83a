#pragma once

#include <string>
#include <vector>

// A grid of counts as comma-separated values: one line per image row, top row
// first, one value per pixel from left to right, as the picture shows them.
std::string countsCsv(const std::vector<long long>& values, int width, int height);

// The difference second - first of two grids of one size, in the same form.
std::string differenceCsv(const std::vector<long long>& first, const std::vector<long long>& second, int width,
                          int height);
