#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/image.h"

// The image as an 8-bit RGB PNG, top row first. Returns an error text or "".
std::string encodePng(const CImage& image, std::vector<std::uint8_t>& bytes);

// Encodes the image and writes it to path whole or not at all. Returns an error text or "".
std::string writePng(const std::string& path, const CImage& image);
