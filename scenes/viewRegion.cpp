#include "scenes/viewRegion.h"

#include "display/camera.h"

namespace {

// The view's half extents at unit distance for the start view's 35 degrees
// over a 300 x 200 window: tan(17.5 degrees) and 1.5 times that, written
// out, as a library's tangent may differ in its last bit.
constexpr float halfUp = 0.3152988f;
constexpr float halfAcross = 1.5f * halfUp;

}  // namespace

CVec3df CViewRegion::point(CSceneRandom& random) const
{
    const CCamera camera = startCamera();
    // Evenly through the box around the pyramid, kept where the pyramid is and over the floor.
    for (;;) {
        const float depth = random.between(nearest, farthest);
        const float across = random.between(-halfAcross, halfAcross) * farthest;
        const float up = random.between(-halfUp, halfUp) * farthest;
        if (across > halfAcross * depth || across < -halfAcross * depth || up > halfUp * depth ||
            up < -halfUp * depth)
            continue;
        const CVec3df at = ((camera.eye - camera.w * depth) + camera.u * across) + camera.v * up;
        if (at[1] >= above)
            return at;
    }
}
