#include "scenes/scatterScene.h"

#include "scenes/randomSquare.h"
#include "scenes/fence.h"

CObject* buildScatter(int count, std::uint32_t seed)
{
    CSceneRandom random(seed);
    const float length = float(2.0 * count - 1.0);
    const CVec3df low(-9.0f, 0.5f, -length);
    const CVec3df high(9.0f, 9.5f, 0.0f);
    return chainOverFloor(count, [&](int) { return newRandomSquare(random, low, high); });
}
