#pragma once

#include <string>

// Why the file is not one whole PNG (cut short, a damaged chunk, bytes after
// its end), or an empty string: for images written by other programs.
std::string pngFileProblem(const std::string& path);
