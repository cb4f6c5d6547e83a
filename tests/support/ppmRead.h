#pragma once

#include <string>

#include "display/image.h"

// Reads a binary PPM (P6, maximum value 255) into image. False for anything else.
bool readPpm(const std::string& path, CImage& image);
