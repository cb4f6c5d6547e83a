/*
 * Makes the artefact directory before it returns a path inside it.
 */
#include "pngFile.h"

#include <filesystem>

std::string artefactPath(const std::string& fileName)
{
    std::filesystem::create_directories(CORVEL_E2E_ARTIFACTS_DIR);
    return (std::filesystem::path(CORVEL_E2E_ARTIFACTS_DIR) / fileName).string();
}
