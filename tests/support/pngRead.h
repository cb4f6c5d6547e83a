#pragma once

#include <string>

#include "display/image.h"

// Reads an 8-bit RGB PNG into image, rows top first, with no gamma or colour
// conversion, so the bytes are exactly those written. False for anything else.
bool readPng(const std::string& path, CImage& image);
