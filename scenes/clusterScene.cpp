/*
 * Spreads the squares over up to five cubes at random places and hands chainOverFloor a maker that
 * draws each square inside its cube. One generator serves the cube centres first and then the
 * squares in chain order, so changing the order of the draws changes the scene a seed gives.
 */
#include "scenes/clusterScene.h"

#include <vector>

#include "scenes/randomSquare.h"
#include "scenes/fence.h"
#include "scenes/viewRegion.h"

int clusterCount(int count) { return count < 5 ? count : 5; }

float clusterHalfSide(int squares)
{
    // Counts up to the largest root whose cube fits, in 64 bits so the product cannot overflow: 30
    // squares give root 3 (27 fits, 64 does not) and a half side of 1.4.
    int root = 0;
    while ((long long)(root + 1) * (root + 1) * (root + 1) <= squares)
        ++root;
    return 0.5f + 0.3f * float(root);
}

CObject* buildClusters(int count, std::uint32_t seed)
{
    CSceneRandom random(seed);
    const int clusters = clusterCount(count);
    std::vector<CVec3df> low;
    std::vector<CVec3df> high;
    for (int c = 0; c < clusters; ++c) {
        // The remainder goes to the first clusters, as k % clusters deals it: 12 squares fall 3,
        // 3, 2, 2, 2.
        const int squares = count / clusters + (c < count % clusters ? 1 : 0);
        const float half = clusterHalfSide(squares);
        // A centre the start view sees from 10 to 50 units away, the cube over the floor.
        const CVec3df centre = CViewRegion{10.0f, 50.0f, half + 0.75f}.point(random);
        low.push_back(centre - CVec3df(half, half, half));
        high.push_back(centre + CVec3df(half, half, half));
    }
    return chainOverFloor(count, [&](int k) {
        const std::size_t c = std::size_t(k % clusters);
        return newRandomSquare(random, low[c], high[c]);
    });
}
