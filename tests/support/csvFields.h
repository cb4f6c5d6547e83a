#pragma once

#include <string>
#include <vector>

// The fields of one line of the batch tool's CSV tables, split at every comma
// (no field they write holds one).
std::vector<std::string> csvFields(const std::string& line);
