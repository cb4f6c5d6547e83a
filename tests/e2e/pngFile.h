#pragma once

#include <string>

// The path of `fileName` in the directory the tests leave their images in,
// which is made if it does not exist yet.
std::string artefactPath(const std::string& fileName);
