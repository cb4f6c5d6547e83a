#pragma once

#include <optional>
#include <string>

#include "display/image.h"

// The image file formats RayTracerBatch writes, chosen by the file's extension.
enum class CImageFormat { png, ppm };

// The format a path's extension names (.png or .ppm, in any case), or none.
std::optional<CImageFormat> imageFormatOf(const std::string& path);

// Writes the image in the given format, whole or not at all. Returns an error
// text (as cannotWrite words it) or "".
std::string writeImageFile(const std::string& path, CImageFormat format, const CImage& image);
