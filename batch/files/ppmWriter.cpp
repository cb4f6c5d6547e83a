/*
 * Builds the whole PPM in memory, so that one atomic write can put it in place.
 */
#include "batch/files/ppmWriter.h"

#include "output/atomicFile.h"

std::vector<std::uint8_t> encodePpm(const CImage& image)
{
    const std::string header =
        "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<std::uint8_t> bytes(header.begin(), header.end());
    // The samples follow the header unchanged, so rgb must already hold width * height * 3 bytes.
    bytes.insert(bytes.end(), image.rgb.begin(), image.rgb.end());
    return bytes;
}

std::string writePpm(const std::string& path, const CImage& image)
{
    const std::vector<std::uint8_t> bytes = encodePpm(image);
    return writeFileAtomically(path, bytes.data(), bytes.size());
}
