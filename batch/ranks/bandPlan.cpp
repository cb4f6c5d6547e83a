/*
 * Cuts a frame's rows into bands from the highest row number down to row 0.
 */
#include "batch/ranks/bandPlan.h"

#include <algorithm>

std::vector<CBand> frameBands(int width, int height, int ranks, int threads)
{
    std::vector<CBand> bands;
    if (height < 1)
        return bands;
    const long long perRank = 8;
    const long long pieces = perRank * std::max(ranks, 1);
    const long long share = (height + pieces - 1) / pieces;
    // 1080 rows for 4 ranks of 8 threads give 34 per band; the 32nd takes the last 26.
    const long long rows = std::min<long long>(height, std::max<long long>({share, 2LL * std::max(threads, 1), 1}));
    for (long long end = height; end > 0; end -= rows)
        bands.push_back({width, height, int(std::max<long long>(end - rows, 0)), int(end)});
    return bands;
}
