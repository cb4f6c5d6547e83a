#pragma once

#include <string>

// Why the file is not one whole SVG or PDF document (cut short, no ending, a
// cross-reference that points outside the file), or an empty string: for
// plots written by gnuplot, which may exit 0 after a short write.
std::string svgFileProblem(const std::string& path);
std::string pdfFileProblem(const std::string& path);
