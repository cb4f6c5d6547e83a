/*
 * Turns an object count into a tree depth by counting halvings.
 */
#include "bsp/automaticDepth.h"

#include <cmath>

int automaticTreeDepth(long long objects)
{
    // floor(log2(objects)), exactly, for objects >= 1.
    int floorLog2 = 0;
    for (long long rest = objects; rest > 1; rest >>= 1)
        ++floorLog2;
    // For 1000 objects, floorLog2 is 9 and 19.7 rounds to 20.
    return int(std::lround(8.0 + 1.3 * double(floorLog2)));
}
