#pragma once

// Where the walk of a packet may begin, written over a lane type as
// packetTraversal.h is (and under the same rule: templates only).
//
// Near the root most planes lie where no ray of a packet of neighbouring
// pixels crosses them inside the scene box: every lane takes the same one
// child, pushes nothing and keeps its interval, so the walk from the first
// node where that fails is the walk from the root. Whether it holds is
// decided for the packet as a whole from bounds on its lanes, exactly: a node
// the bounds do not decide ends the shortcut, and the lanes are then walked
// one by one from there.
//
// At an internal node, lane i has t = s_i / d_i: s_i the distance from its
// origin to the plane along the axis (the node's eyeSide for rays from the
// eye), d_i its direction's component on the axis. Take every s_i >= m >=
// 1e-5 (for s_i <= -m read -s and -d), and lo <= d_i <= hi over the lanes:
//   - near only for all (t < 0, or t > tmax): when m >= S hi, with S the
//     float above the greatest tmax (and at least a positive one). A lane
//     with d_i <= 0 has t < 0, or an infinity of the sign that qualifies; one
//     with 0 < d_i <= hi has s_i / d_i >= m / hi >= S, and a correctly
//     rounded quotient keeps that, so t >= S > tmax. (With |s_i| >= 1e-5 no
//     quotient of a finite d_i rounds to zero.)
//   - far only for all (0 <= t < start), rays from the eye: when e <= P lo,
//     e the eyeSide, with P the float below the least start, or 0. Then
//     lo > 0, and each e / d_i <= e / lo <= P, so 0 <= t <= P < start < tmax.
// S hi and P lo are products of two floats, exact in double, and so is the
// comparison with m or e. The sign of a zero bound never matters. For rays
// from points of their own, s_i = d - o_i rounded, which for o_i between the
// origins' bounds lies between d - highest and d - lowest rounded: the bound
// nearest zero is m. The origins and directions are finite, as the camera's
// unit vectors and the shadow rays' are: a NaN or infinite component would
// escape the bounds.

#include <cstdint>

#include "packet/floatSteps.h"
#include "packet/packetData.h"

namespace packetTraversal {

// The least and the greatest of x over the lanes of in.
struct CLaneRange {
    float least, greatest;
};

template <class L>
CLaneRange laneRange(typename L::F x, typename L::M in)
{
    return {L::smallest(L::select(in, x, __builtin_huge_valf())), L::largest(L::select(in, x, -__builtin_huge_valf()))};
}

// S: the float above the lanes' greatest tmax, and at least a positive one.
template <class L>
double beyondEveryEnd(typename L::F tmax, typename L::M in)
{
    const float farthest = laneRange<L>(tmax, in).greatest;
    return double(farthest > 0.0f ? floatAbove<L>(farthest) : __FLT_MIN__);
}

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
    const typename L::M in = L::fromBits(lanesLeft);
    const double S = beyondEveryEnd<L>(tmax, in);
    double P = 0.0;
    if constexpr (!fromInside) {
        // From inside the box no lane is far only: a t before its start is
        // then negative, and near only.
        const float nearestStart = laneRange<L>(rayTmin, in).least;
        if (nearestStart > 0.0f)
            P = double(floatBelow<L>(nearestStart));
    }
    CEyeLimits limits;
    for (int a = 0; a < 3; ++a) {
        const CLaneRange range = laneRange<L>(d[a], in);
        const double lo = range.least, hi = range.greatest;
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
void addToPath(CWalkPath& path, const CEyePlane& plane, bool toNear)
{
    double& least = path.leastNear[plane.side][plane.axis];
    double& most = path.mostFar[plane.side][plane.axis];
    if (toNear)
        least = plane.e < least ? plane.e : least;
    else
        most = plane.e > most ? plane.e : most;
}

template <class L>
void clearPath(CWalkPath& path)
{
    path.length = 0;
    for (int side = 0; side < 2; ++side)
        for (int a = 0; a < 3; ++a) {
            path.leastNear[side][a] = __builtin_huge_val();
            path.mostFar[side][a] = -__builtin_huge_val();
        }
}

// The node where the walk of these lanes begins, with the path left for the
// next packet: the last packet's path to its end when wholePath (its
// extremes hold for these lanes, and so each of its nodes does), or else as
// far along it as passes(node, child) holds; then on from there as long as
// step(node) gives the child that every lane takes alone, or -1. Both add the
// nodes they pass to the path anew.
template <class L, class Passes, class Step>
__attribute__((always_inline)) inline const CPacketNode* walkStart(const CPacketSceneView& scene, CWalkPath& path,
                                                                   bool wholePath, Passes passes, Step step)
{
    const CPacketNode* node = scene.nodes;
    int k = 0;
    if (wholePath) {
        k = path.length;
        node = scene.nodes + path.child[k - 1];
    } else {
        const int kept = path.length;
        clearPath<L>(path);
        for (; k < kept && passes(node, path.child[k]); ++k)
            node = scene.nodes + path.child[k];
    }
    for (; node->objectCount < 0 && k < path.room; ++k) {
        const std::int32_t next = step(node);
        if (next < 0)
            break;
        path.child[k] = next;
        node = scene.nodes + next;
    }
    path.length = k;
    return node;
}

// The node where the walk of the lanes in lanesLeft of rays from the eye
// begins, found along the last packet's path and then on, with the path left
// for the next packet.
template <class L, bool fromInside>
const CPacketNode* eyeWalkStart(const CPacketSceneView& scene, const typename L::F d[3], typename L::F tmax,
                                typename L::F rayTmin, int lanesLeft, CWalkPath& path)
{
    const CEyeLimits limits = eyeLimits<L, fromInside>(d, tmax, rayTmin, lanesLeft);
    // Where the extremes of the whole path hold, so does each of its nodes.
    bool wholePath = path.length > 0;
    for (int side = 0; side < 2; ++side)
        for (int a = 0; a < 3; ++a)
            wholePath = wholePath & (path.leastNear[side][a] >= limits.nearLimit[side][a]) &
                        (path.mostFar[side][a] <= limits.farLimit[side][a]);
    const auto passes = [&](const CPacketNode* at, std::int32_t child) {
        const CEyePlane plane = eyePlane<L>(scene, at);
        const bool toNear = child == plane.nearChild;
        if (!(toNear ? plane.e >= limits.nearLimit[plane.side][plane.axis]
                     : plane.e <= limits.farLimit[plane.side][plane.axis]))
            return false;
        addToPath<L>(path, plane, toNear);
        return true;
    };
    const auto step = [&](const CPacketNode* at) -> std::int32_t {
        if ((~at->objectCount & packetEyeOnPlane) != 0)
            return -1;
        const CEyePlane plane = eyePlane<L>(scene, at);
        bool toNear;
        if (plane.e >= limits.nearLimit[plane.side][plane.axis])
            toNear = true;
        else if (plane.e <= limits.farLimit[plane.side][plane.axis])
            toNear = false;
        else
            return -1;
        addToPath<L>(path, plane, toNear);
        return toNear ? plane.nearChild : plane.farChild;
    };
    return walkStart<L>(scene, path, wholePath, passes, step);
}

// For rays from points of their own: the bounds of the lanes' origins, and
// per side (1 where the plane lies below every origin) and axis the least
// distance m that proves every lane near only.
struct COriginLimits {
    CLaneRange origin[3];
    double nearLimit[2][3];
};

template <class L>
COriginLimits originLimits(const typename L::F o[3], const typename L::F d[3], typename L::F tmax, int lanesLeft)
{
    const typename L::M in = L::fromBits(lanesLeft);
    const double S = beyondEveryEnd<L>(tmax, in);
    COriginLimits limits;
    for (int a = 0; a < 3; ++a) {
        limits.origin[a] = laneRange<L>(o[a], in);
        const CLaneRange direction = laneRange<L>(d[a], in);
        limits.nearLimit[0][a] = S * double(direction.greatest);
        limits.nearLimit[1][a] = S * -double(direction.least);
    }
    return limits;
}

// Whether every lane passes the plane at `plane` on the axis on its near side
// only, the plane lying on the given side of every origin.
template <class L>
bool nearOnlyFromOrigins(const COriginLimits& limits, int side, int axis, float plane)
{
    const CLaneRange& origin = limits.origin[axis];
    const float m = side == 0 ? plane - origin.greatest : origin.least - plane;
    return m >= 1e-5f && double(m) >= limits.nearLimit[side][axis];
}

// The node where the walk of the lanes in lanesLeft of rays from points of
// their own begins, found along the last such packet's path and then on, with
// the path left for the next packet. A plane in the path is kept as d on side
// 0 and -d on side 1, so that the least of them is the nearest to the origins.
template <class L>
const CPacketNode* shadowWalkStart(const CPacketSceneView& scene, const typename L::F o[3], const typename L::F d[3],
                                   typename L::F tmax, int lanesLeft, CWalkPath& path)
{
    const COriginLimits limits = originLimits<L>(o, d, tmax, lanesLeft);
    // An empty side and axis holds +infinity, which passes.
    bool wholePath = path.length > 0;
    for (int side = 0; side < 2; ++side)
        for (int a = 0; a < 3; ++a) {
            const float q = float(path.leastNear[side][a]);
            wholePath = wholePath & nearOnlyFromOrigins<L>(limits, side, a, side == 0 ? q : -q);
        }
    const auto pass = [&path](int side, int axis, float plane) {
        double& least = path.leastNear[side][axis];
        const double q = side == 0 ? double(plane) : -double(plane);
        least = q < least ? q : least;
    };
    const auto passes = [&](const CPacketNode* at, std::int32_t child) {
        const int axis = ~at->objectCount & packetNodeAxis;
        const int side = child == at->front ? 1 : 0;
        if (!nearOnlyFromOrigins<L>(limits, side, axis, at->d))
            return false;
        pass(side, axis, at->d);
        return true;
    };
    const auto step = [&](const CPacketNode* at) -> std::int32_t {
        const int axis = ~at->objectCount & packetNodeAxis;
        int side;
        if (nearOnlyFromOrigins<L>(limits, 0, axis, at->d))
            side = 0;
        else if (nearOnlyFromOrigins<L>(limits, 1, axis, at->d))
            side = 1;
        else
            return -1;
        pass(side, axis, at->d);
        return side != 0 ? at->front : std::int32_t(at - scene.nodes) + 1;
    };
    return walkStart<L>(scene, path, wholePath, passes, step);
}

}  // namespace packetTraversal
