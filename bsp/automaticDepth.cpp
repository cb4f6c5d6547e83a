/*
 * Derives a tree depth limit from the object count's logarithm.
 */
#include "bsp/automaticDepth.h"

#include <cmath>

int automaticTreeDepth(long long objects)
{
    // Keeps zero and negative counts away from log2.
    if (objects < 2)
        return 8;
    // For 1000 objects, 8 + 12.96 rounds to 21.
    return int(std::lround(8.0 + 1.3 * std::log2(double(objects))));
}
