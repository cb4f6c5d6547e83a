#include "scenes/clusterScene.h"

#include <vector>

#include "scenes/randomSquare.h"
#include "scenes/fence.h"

int clusterCount(int count) { return count < 5 ? count : 5; }

float clusterHalfSide(int squares)
{
    int root = 0;
    while ((long long)(root + 1) * (root + 1) * (root + 1) <= squares)
        ++root;
    return 0.5f + 0.3f * float(root);
}

CObject* buildClusters(int count, std::uint32_t seed)
{
    CSceneRandom random(seed);
    const float length = float(2.0 * count - 1.0);
    const int clusters = clusterCount(count);
    std::vector<CVec3df> low;
    std::vector<CVec3df> high;
    for (int c = 0; c < clusters; ++c) {
        const float x = random.between(-6.0f, 6.0f);
        const float y = random.between(2.0f, 8.0f);
        const float z = random.between(-length, 0.0f);
        const int squares = count / clusters + (c < count % clusters ? 1 : 0);
        const float half = clusterHalfSide(squares);
        low.emplace_back(x - half, y - half, z - half);
        high.emplace_back(x + half, y + half, z + half);
    }
    return chainOverFloor(count, [&](int k) {
        const std::size_t c = std::size_t(k % clusters);
        return newRandomSquare(random, low[c], high[c]);
    });
}
