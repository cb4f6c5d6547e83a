#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

// The image as a binary PPM (P6, maximum value 255), top row first.
std::vector<std::uint8_t> encodePpm(const CImage& image);

// Encodes the image and writes it to path whole or not at all. Returns an error text or "".
std::string writePpm(const std::string& path, const CImage& image);
