#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "display/pixelCounts.h"

// Frames' per-pixel counts kept outside memory until the run is done with
// them, so that a sweep of any length holds one frame's counts at a time:
// in a file of no name in the folder of the files they become, which no stop
// of the process can leave behind. Each frame takes 2, 4 or 8 bytes a count,
// as its largest needs.
class CKeptCounts {
public:
    explicit CKeptCounts(std::string keptFolder);
    ~CKeptCounts();
    CKeptCounts(const CKeptCounts&) = delete;
    CKeptCounts& operator=(const CKeptCounts&) = delete;

    // Keeps a frame's counts, the largest of which is `largest`, under the
    // next number (0 for the first). Returns why they could not be kept, or "".
    std::string keep(const CPixelCounts& counts, long long largest);

    // Fills counts with those kept under the number. Returns why they could
    // not be read back, or "".
    std::string fetch(std::size_t number, CPixelCounts& counts) const;

private:
    struct CPlace {
        long long offset;
        int width;
        int height;
        int countBytes;
    };
    std::string folder;
    int fd = -1;
    long long end = 0;
    std::vector<CPlace> places;

    std::string open();
};
