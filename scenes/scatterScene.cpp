#include "scenes/scatterScene.h"

#include "scenes/randomSquare.h"
#include "scenes/fence.h"
#include "scenes/viewRegion.h"

CObject* buildScatter(int count, std::uint32_t seed)
{
    CSceneRandom random(seed);
    // What the start view sees from 4 to 60 units away, over the floor by a
    // square's largest half side.
    const CViewRegion region{4.0f, 60.0f, 0.75f};
    return chainOverFloor(count, [&](int) { return newRandomSquareAt(random, region.point(random)); });
}
