/*
 * Traces one ray by filling lane 0 of a packet, running the kernel on it and reading lane 0 of the
 * hits.
 */
#include "packet/eyeRayHit.h"

#include "packet/packetStack.h"

bool eyeRayHit(const CPacketScene& scene, const CPacketKernel& kernel, const CVec3df& eye, const CVec3df& direction,
               float& t)
{
    const CPacketSceneView view = scene.view();
    CRayPacket ray{};
    ray.count = 1;
    ray.fromEye = true;
    ray.anyHit = false;
    ray.ox[0] = eye[0];
    ray.oy[0] = eye[1];
    ray.oz[0] = eye[2];
    ray.dx[0] = direction[0];
    ray.dy[0] = direction[1];
    ray.dz[0] = direction[2];
    CPacketHits hits;
    kernel.trace(view, ray, hits, threadPacketStack(view), nullptr);
    // A negative object index marks a miss; t then keeps the caller's value.
    if (hits.object[0] < 0)
        return false;
    t = hits.t[0];
    return true;
}
