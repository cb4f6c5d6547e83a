/*
 * Reads a whole file into memory and walks its PNG chunks from the signature to IEND, returning at
 * the first problem. It checks structure and checksums; the pixel data is not decompressed.
 */
#include "batch/files/pngCheck.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

std::uint32_t bigEndian(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 | std::uint32_t(bytes[2]) << 8 |
           std::uint32_t(bytes[3]);
}

}  // namespace

std::string pngFileProblem(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return "cannot read the image";
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data.data());
    const std::size_t size = data.size();

    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (size < 8 || std::memcmp(bytes, signature, 8) != 0)
        return size == 0 ? "the image is empty" : "not a PNG image";

    // Chunks: length, type, data, CRC over type and data; IHDR first, IEND last.
    std::size_t at = 8;
    bool first = true;
    while (at < size) {
        // Length, type and CRC take 4 bytes each, so even an empty chunk needs 12.
        if (size - at < 12)
            return "the image is cut short";
        const std::uint32_t length = bigEndian(bytes + at);
        // Subtracting on this side cannot wrap after the test above, and it keeps the CRC read
        // below inside the data.
        if (length > size - at - 12)
            return "the image is cut short";
        const unsigned char* type = bytes + at + 4;
        const std::uint32_t stored = bigEndian(type + 4 + length);
        // The CRC leaves out the length field, so it starts at the type and covers 4 + length
        // bytes.
        if (std::uint32_t(crc32(0L, type, uInt(4 + length))) != stored)
            return "the image is damaged";
        if (first && std::memcmp(type, "IHDR", 4) != 0)
            return "not a PNG image";
        first = false;
        // An IHDR with 13 data bytes takes 25, moving from 8 to 33.
        at += 12 + std::size_t(length);
        if (std::memcmp(type, "IEND", 4) == 0)
            return at == size ? std::string() : "bytes after the end of the image";
    }
    // The data ended on a chunk boundary, or right after the signature, without an IEND.
    return "the image is cut short";
}
