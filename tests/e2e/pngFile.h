#pragma once

#include <string>

#include "display/image.h"

// 8-bit RGB PNG files, no gamma or colour-space conversion either way, so a
// file holds exactly the bytes of the image.

// False, with the reason in `error`, if the file cannot be written.
bool writePng(const std::string& path, const CImage& image, std::string& error);

// Accepts 8-bit RGB files only; false, with the reason in `error`, otherwise.
bool readPng(const std::string& path, CImage& image, std::string& error);

// The path of `fileName` in the directory the tests leave their images in,
// which is made if it does not exist yet.
std::string artefactPath(const std::string& fileName);
