#pragma once

#include <optional>
#include <string>

#include "display/image.h"

// The image file formats RayTracerBatch writes, chosen by the file's extension.
enum class CImageFormat { png, ppm };

// The format a path's extension names (.png or .ppm, in any case), or none.
std::optional<CImageFormat> imageFormatOf(const std::string& path);

// The formats gnuplot draws a plot in, chosen the same way (.png, .svg, .pdf).
enum class CPlotFormat { png, svg, pdf };
std::optional<CPlotFormat> plotFormatOf(const std::string& path);

// The extension of the path's last component with its dot, as spelt (".PNG"),
// or "" when the name has none.
std::string extensionOf(const std::string& path);

// Writes the image in the given format, whole or not at all. Returns an error
// text (as cannotWrite words it) or "".
std::string writeImageFile(const std::string& path, CImageFormat format, const CImage& image);
