#pragma once

// Where the walk of a packet of camera rays may begin, written over a lane
// type as packetTraversal.h is (and under the same rule: templates only).
//
// Near the root most planes lie where no camera ray of a packet crosses them
// inside the scene box: every lane takes the same one child, pushes nothing
// and keeps its interval, so the walk from the first node where that fails is
// the walk from the root. Whether it holds is decided for the packet as a
// whole from bounds on its lanes, exactly: a node the bounds do not decide
// ends the shortcut, and the lanes are then walked one by one from there.
//
// At an internal node with eyeSide e (never within 1e-5 of 0 on this path),
// lane i has t = e / d_i for the component d_i of its direction on the axis.
// Take e > 0 (for e < 0 read -e and -d) and lo <= d_i <= hi over the lanes:
//   - near only for all (t < 0, or t > tmax): when e >= S hi, with S the
//     float above the greatest tmax (and at least a positive one). A lane
//     with d_i <= 0 has t < 0, or an infinity of the sign that qualifies; one
//     with 0 < d_i <= hi has e / d_i >= e / hi >= S, and a correctly rounded
//     quotient keeps that, so t >= S > tmax.
//   - far only for all (0 <= t < start): when e <= P lo, with P the float
//     below the least start, or 0. Then lo > 0, and each e / d_i <= e / lo
//     <= P, so 0 <= t <= P < start < tmax.
// S hi and P lo are products of two floats, exact in double, and so is the
// comparison with e. The sign of a zero bound never matters. The directions
// are finite, as camera rays' unit vectors are: a NaN or infinite component
// would escape the bounds.

#include <cstdint>

#include "packet/floatSteps.h"
#include "packet/packetData.h"

namespace packetTraversal {

// For the packet in hand, per side of the eye (1 where eyeSide < 0) and axis:
// |eyeSide| at or above nearLimit sends every lane to the near child only,
// at or below farLimit to the far child only.
struct CEyeLimits {
    double nearLimit[2][3];
    double farLimit[2][3];
};

template <class L, bool fromInside>
CEyeLimits eyeLimits(const typename L::F d[3], typename L::F tmax, typename L::F rayTmin, int lanesLeft)
{
    using F = typename L::F;
    const typename L::M in = L::fromBits(lanesLeft);
    const F above = L::set1(__builtin_huge_valf());
    const F below = L::set1(-__builtin_huge_valf());
    const float farthest = L::largest(L::select(in, tmax, below));
    const double S = double(farthest > 0.0f ? floatAbove<L>(farthest) : __FLT_MIN__);
    double P = 0.0;
    if constexpr (!fromInside) {
        // From inside the box no lane is far only: a t before its start is
        // then negative, and near only.
        const float nearestStart = L::smallest(L::select(in, rayTmin, above));
        if (nearestStart > 0.0f)
            P = double(floatBelow<L>(nearestStart));
    }
    CEyeLimits limits;
    for (int a = 0; a < 3; ++a) {
        const double hi = L::largest(L::select(in, d[a], below));
        const double lo = L::smallest(L::select(in, d[a], above));
        limits.nearLimit[0][a] = S * hi;
        limits.nearLimit[1][a] = S * -lo;
        limits.farLimit[0][a] = P * lo;
        limits.farLimit[1][a] = P * -hi;
    }
    return limits;
}

// What the tests read of an internal node: its axis, the side of the eye (1
// where eyeSide < 0), |eyeSide|, and its children nearer to the eye and
// further from it.
struct CEyePlane {
    int axis;
    int side;
    double e;
    std::int32_t nearChild, farChild;
};

template <class L>
CEyePlane eyePlane(const CPacketSceneView& scene, const CPacketNode* node)
{
    const std::int32_t code = ~node->objectCount;
    const std::int32_t front = node->front;
    const std::int32_t back = std::int32_t(node - scene.nodes) + 1;
    const bool inFront = (code & packetEyeInFront) != 0;
    return {code & packetNodeAxis, inFront ? 1 : 0, __builtin_fabs(double(node->eyeSide)), inFront ? front : back,
            inFront ? back : front};
}

// A passed node into the path's extremes.
template <class L>
void addToPath(CEyePath& path, const CEyePlane& plane, bool toNear)
{
    double& least = path.leastNear[plane.side][plane.axis];
    double& most = path.mostFar[plane.side][plane.axis];
    if (toNear)
        least = plane.e < least ? plane.e : least;
    else
        most = plane.e > most ? plane.e : most;
}

template <class L>
void clearPath(CEyePath& path)
{
    path.length = 0;
    for (int side = 0; side < 2; ++side)
        for (int a = 0; a < 3; ++a) {
            path.leastNear[side][a] = __builtin_huge_val();
            path.mostFar[side][a] = -__builtin_huge_val();
        }
}

// The node where the walk of the lanes in lanesLeft begins, found along the
// last packet's path and then on, with the path left for the next packet.
template <class L, bool fromInside>
const CPacketNode* eyeWalkStart(const CPacketSceneView& scene, const typename L::F d[3], typename L::F tmax,
                                typename L::F rayTmin, int lanesLeft, CEyePath& path)
{
    const CEyeLimits limits = eyeLimits<L, fromInside>(d, tmax, rayTmin, lanesLeft);
    // Where the extremes of the whole path hold, so does each of its nodes.
    bool wholePath = path.length > 0;
    for (int side = 0; side < 2; ++side)
        for (int a = 0; a < 3; ++a)
            wholePath = wholePath & (path.leastNear[side][a] >= limits.nearLimit[side][a]) &
                        (path.mostFar[side][a] <= limits.farLimit[side][a]);

    const CPacketNode* node = scene.nodes;
    int k = 0;
    if (wholePath) {
        k = path.length;
        node = scene.nodes + path.child[k - 1];
    } else {
        // As far along the path as its nodes hold for these lanes.
        const int kept = path.length;
        clearPath<L>(path);
        for (; k < kept; ++k) {
            const CEyePlane plane = eyePlane<L>(scene, node);
            const bool toNear = path.child[k] == plane.nearChild;
            if (!(toNear ? plane.e >= limits.nearLimit[plane.side][plane.axis]
                         : plane.e <= limits.farLimit[plane.side][plane.axis]))
                break;
            addToPath<L>(path, plane, toNear);
            node = scene.nodes + path.child[k];
        }
    }
    // Then on, one node at a time.
    while (node->objectCount < 0 && k < path.room && (~node->objectCount & packetEyeOnPlane) == 0) {
        const CEyePlane plane = eyePlane<L>(scene, node);
        bool toNear;
        if (plane.e >= limits.nearLimit[plane.side][plane.axis])
            toNear = true;
        else if (plane.e <= limits.farLimit[plane.side][plane.axis])
            toNear = false;
        else
            break;
        addToPath<L>(path, plane, toNear);
        const std::int32_t next = toNear ? plane.nearChild : plane.farChild;
        path.child[k++] = next;
        node = scene.nodes + next;
    }
    path.length = k;
    return node;
}

}  // namespace packetTraversal
