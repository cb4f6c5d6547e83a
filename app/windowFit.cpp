/*
 * Shrinks a requested window in two steps, the GL side limits and then the pixel budget, and
 * gathers a reason for each step that applied. The budget comes from the machine's physical
 * memory, computed separately and passed in.
 */
#include "app/windowFit.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

CWindowFit fitWindow(int width, int height, int glMaxWidth, int glMaxHeight, long long maxPixels)
{
    CWindowFit fit{std::min(width, glMaxWidth), std::min(height, glMaxHeight), {}};
    if (fit.width != width || fit.height != height)
        fit.reason = "GL draws at most " + std::to_string(glMaxWidth) + "x" + std::to_string(glMaxHeight);
    if (1LL * fit.width * fit.height > maxPixels) {
        // Area goes with the square of the side, hence the root: 4000x1000 with a budget of
        // 1000000 gives 0.5, so 2000x500.
        const double scale = std::sqrt(double(maxPixels) / (double(fit.width) * double(fit.height)));
        fit.width = std::max(1, int(double(fit.width) * scale));
        fit.height = std::max(1, int(double(fit.height) * scale));
        // Rounding may leave the area a little above the budget.
        while (1LL * fit.width * fit.height > maxPixels && (fit.width > 1 || fit.height > 1))
            (fit.width >= fit.height ? fit.width : fit.height) -= 1;
        fit.reason += (fit.reason.empty() ? "" : ", and ") + std::string("memory holds about ") +
                      std::to_string(maxPixels) + " pixels";
    }
    return fit;
}

long long windowPixelBudget()
{
    const long long pages = sysconf(_SC_PHYS_PAGES);
    const long long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 1LL << 28;
    // Halving before multiplying keeps the product smaller. With 2097152 pages of 4096 bytes, 4
    // GiB remain, or 134217728 pixels.
    return pages / 2 * pageSize / bytesPerWindowPixel;
}
