#include "scenes/randomSquare.h"

#include "scenes/fence.h"
#include "geometry/square.h"
#include "maths/matrix4.h"

CObject* newRandomSquare(CSceneRandom& random, const CVec3df& low, const CVec3df& high)
{
    const float x = random.between(low[0], high[0]);
    const float y = random.between(low[1], high[1]);
    const float z = random.between(low[2], high[2]);
    return newRandomSquareAt(random, CVec3df(x, y, z));
}

CObject* newRandomSquareAt(CSceneRandom& random, const CVec3df& centre)
{
    const float width = random.between(0.25f, 1.5f);
    const float height = random.between(0.25f, 1.5f);
    const int facing = random.below(3);
    // Turned about an axis by a quarter turn only: a world box carried through
    // two corners is exact for such placements alone.
    CMatrix4 turn;
    if (facing == 0)
        turn = rotation(1, 90.0f);
    else if (facing == 1)
        turn = rotation(0, -90.0f);
    const CMatrix4 m = product(product(translation(centre), turn), scaling(width, height, 1.0f));
    return new CSquare(m, fenceMaterial);
}
