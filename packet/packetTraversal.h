#pragma once

// The packet traversal, written once over a lane set L (packetScalar::CLanes,
// packetSse2::CLanes, packetAvx2::CLanes) and compiled in one translation unit
// per instruction set. Everything here is a template over L, whose types are
// named in their instruction set's namespace, so each unit's code keeps its
// own symbols. No non-template inline function may be added here. The lanes'
// floats have the operators + - * / and comparisons, each one IEEE operation
// in every lane, so a formula reads as the reference's scalar one and keeps
// its order of operations.
//
// Each lane follows exactly the walk that CRayTracer::intersect and the nodes'
// traverse make for its ray: the same float operations in the same order, the
// same leaves in the same order with the same intervals, the same objects, the
// same nearest hit. Lanes are independent; the packet only shares the node
// records and the object data it loads.

#include <cstddef>
#include <cstdint>

#include "packet/floatSteps.h"
#include "packet/packetData.h"
#include "packet/walkStart.h"

namespace packetTraversal {

// |x| < 1e-6 with the bound in double, as the reference compares a float with
// the double constant: for every float x the same as |x| < limit.
template <class L>
float parallelLimit()
{
    // 1e-6f, or the float next above it where it lies below 1e-6: no float
    // lies between 1e-6 and the limit.
    const float limit = 1e-6f;
    return double(limit) < 1e-6 ? floatAbove<L>(limit) : limit;
}

template <class L, bool ownSide>
struct CStackEntry {
    typename L::F tmax;
    const CPacketNode* node;
    int lanes;
};

// In a tree of own-side planes an entry also holds where each lane's interval
// in the child begins: a lane's second child is skipped when the best hit it
// has found so far lies at or before that (-infinity for a first visit).
template <class L>
struct CStackEntry<L, true> {
    typename L::F tmax;
    typename L::F tmin;
    const CPacketNode* node;
    int lanes;
};

// What the triangle tests of one walk gave, by triangle, so that a triangle
// listed in several leaves that the walk visits is computed once: the walk's
// rays are the same at every leaf, and so are the test's float operations and
// what they give, its lanes and q, for every lane at once. Each triangle k
// has slot k % slots, which holds the last one tested there (-1: none).
template <class L>
struct CTriangleTests {
    static constexpr int slots = 16;
    typename L::M misses[slots];
    typename L::F q[slots];
    std::int32_t triangle[slots];
    std::int32_t object[slots];  // the triangle's, so that a result found here needs no look at its record

    void clear()
    {
        for (std::int32_t& k : triangle)
            k = -1;
    }
};

// Origins and directions by axis, so that a node's axis picks its component,
// and in a scene with triangles the walk's triangle tests so far, which the
// leaves add to as the walk goes (the walk's functions take the rays by
// reference for it).
template <class L>
struct CRays {
    typename L::F o[3], d[3];
    CTriangleTests<L> triangleTests;
};

// The test of CSquare::intersect of square `index`, for every lane: the lanes
// it misses, and q = z / dz of the ray in the square's space, whose hit lies
// at t = -q. (The test's -(z / dz) and its comparisons are kept in q: t <= 0
// is q >= 0, and x + dx t is x - dx q, both exactly.)
template <class L>
typename L::M squareMisses(const CPacketSceneView& scene, std::int32_t index, const CRays<L>& r, bool fromEye,
                           typename L::F parallel, typename L::F& q)
{
    using F = typename L::F;
    const CPacketSquare& square = scene.squares[index];
    const float* m = square.inverse;
    F lx, ly, lz;
    if (fromEye) {
        lx = square.localEye[0];
        ly = square.localEye[1];
        lz = square.localEye[2];
    } else {
        const F w0 = ((m[0] * r.o[0] + m[1] * r.o[1]) + m[2] * r.o[2]) + m[3];
        const F w1 = ((m[4] * r.o[0] + m[5] * r.o[1]) + m[6] * r.o[2]) + m[7];
        const F w2 = ((m[8] * r.o[0] + m[9] * r.o[1]) + m[10] * r.o[2]) + m[11];
        if (square.affine) {
            // The fourth row gives exactly 1 for a finite point, and w / 1 is w.
            lx = w0;
            ly = w1;
            lz = w2;
        } else {
            const float* b = scene.bottomRows + 4 * std::size_t(index);
            const F w3 = ((b[0] * r.o[0] + b[1] * r.o[1]) + b[2] * r.o[2]) + b[3];
            const F k = 1.0f / w3;
            lx = w0 * k;
            ly = w1 * k;
            lz = w2 * k;
        }
    }
    const F ex = (m[0] * r.d[0] + m[1] * r.d[1]) + m[2] * r.d[2];
    const F ey = (m[4] * r.d[0] + m[5] * r.d[1]) + m[6] * r.d[2];
    const F ez = (m[8] * r.d[0] + m[9] * r.d[1]) + m[10] * r.d[2];

    q = lz / ez;
    const F px = lx - ex * q;
    const F py = ly - ey * q;
    return (((L::abs(ez) < parallel) | (q >= 0.0f)) | (L::abs(px) >= 0.5f)) | (L::abs(py) >= 0.5f);
}

// The test of CTriangle::intersect (triangleHit) of triangle `index`, for
// every lane, in the same float operations in the same order: the lanes it
// misses, and q = -t (negated exactly, so that the leaves compare triangles'
// hits as they compare squares'). The record holds what the test computes of
// the corners alone and, for rays from the eye (fromEye), of their origin.
template <class L>
typename L::M triangleMisses(const CPacketSceneView& scene, std::int32_t index, const CRays<L>& r, bool fromEye,
                             typename L::F& q)
{
    using F = typename L::F;
    const CPacketTriangle& triangle = scene.triangles[index];
    const float* a = triangle.a;
    const F e1x = triangle.e1[0], e1y = triangle.e1[1], e1z = triangle.e1[2];
    const F e2x = triangle.e2[0], e2y = triangle.e2[1], e2z = triangle.e2[2];
    const F* d = r.d;
    const F px = d[1] * e2z - d[2] * e2y;
    const F py = d[2] * e2x - d[0] * e2z;
    const F pz = d[0] * e2y - d[1] * e2x;
    const F det = (e1x * px + e1y * py) + e1z * pz;
    const F inv = 1.0f / det;
    const F sx = r.o[0] - a[0], sy = r.o[1] - a[1], sz = r.o[2] - a[2];
    const F u = ((sx * px + sy * py) + sz * pz) * inv;
    F qx, qy, qz, tNumerator;
    if (fromEye) {
        qx = triangle.eyeQ[0];
        qy = triangle.eyeQ[1];
        qz = triangle.eyeQ[2];
        tNumerator = triangle.eyeT;
    } else {
        qx = sy * e1z - sz * e1y;
        qy = sz * e1x - sx * e1z;
        qz = sx * e1y - sy * e1x;
        tNumerator = (e2x * qx + e2y * qy) + e2z * qz;
    }
    const F v = ((d[0] * qx + d[1] * qy) + d[2] * qz) * inv;
    const F t = tNumerator * inv;
    const typename L::M hit = ((u >= 0.0f) & (v >= 0.0f)) & ((u + v <= 1.0f) & (t > 0.0f));
    q = -t;
    return L::notM(hit);
}

// The test of a leaf's entry: a square's, or in a scene with triangles
// (mixed) a triangle's for an entry ~k. object is set to the object's number.
template <class L, bool mixed>
typename L::M objectMisses(const CPacketSceneView& scene, std::int32_t entry, CRays<L>& r, bool fromEye,
                           typename L::F parallel, typename L::F& q, std::int32_t& object)
{
    if constexpr (mixed) {
        if (entry < 0) {
            const std::int32_t k = ~entry;
            CTriangleTests<L>& tests = r.triangleTests;
            const int slot = k & (CTriangleTests<L>::slots - 1);
            if (tests.triangle[slot] == k) {
                object = tests.object[slot];
                q = tests.q[slot];
                return tests.misses[slot];
            }
            object = scene.triangles[k].object;
            const typename L::M misses = triangleMisses<L>(scene, k, r, fromEye, q);
            tests.triangle[slot] = k;
            tests.object[slot] = object;
            tests.misses[slot] = misses;
            tests.q[slot] = q;
            return misses;
        }
        object = scene.squareObjects[entry];
    } else {
        object = entry;
    }
    return squareMisses<L>(scene, entry, r, fromEye, parallel, q);
}

// CRay::clipToPlane for every lane, for a face of the box at right angles to
// an axis: denom and num as its dot products give them for finite rays (the
// other axes' terms are zeros, which change at most the sign of a zero that
// no comparison below tells apart).
template <class L>
void clipToFace(typename L::F denom, typename L::F num, typename L::F parallel, typename L::F& tmin,
                typename L::F& tmax)
{
    using F = typename L::F;
    using M = typename L::M;
    const F zero = 0.0f;
    const M isParallel = L::abs(denom) < parallel;
    const M outside = isParallel & (num < zero);
    const F t = num / denom;
    const M leaving = L::andNot(isParallel, denom > zero);
    const M entering = L::andNot(isParallel, L::notM(denom > zero));
    tmax = L::select(leaving & (t < tmax), t, tmax);
    tmin = L::select(entering & (t > tmin), t, tmin);
    tmax = L::select(outside, zero, tmax);
    tmin = L::select(outside, zero, tmin);
}

// The component on axis a of the eye, which every ray of a packet from the
// eye starts from.
template <class L>
float packetEye(const CRayPacket& packet, int a)
{
    return (a == 0 ? packet.ox : a == 1 ? packet.oy : packet.oz)[0];
}

// What clipToFace does for a face whose num is > 0 in every lane, each origin
// lying strictly inside its half-space: the face clips no lane to nothing,
// nor moves its tmin (a lane entering through it has t < 0 <= tmin), and a
// lane leaving through it (denom >= the limit, so not parallel) takes tmax
// down to its t. So the face's update is the lesser of tmax and the exit
// given here, t or +infinity for a lane that does not leave. Being the least
// of tmax and a value >= +0, it commutes with every other face's update (each
// a least or greatest of non-NaN values, or clipping to zeros, all zeros +0),
// and such faces' exits may be joined among themselves first.
template <class L>
typename L::F exitThroughFace(typename L::F denom, typename L::F num, typename L::F parallel)
{
    const typename L::F t = num / denom;
    return L::select(denom >= parallel, t, __builtin_inff());
}

// exitThroughFace for both faces of an axis whose slab holds the origin
// strictly inside, below and above it being the faces' nums. A lane leaves
// through at most one, the upper face when d > 0 (denom d = |d|) and the
// lower when d < 0 (denom -d = |d|): one quotient per lane serves both.
template <class L>
typename L::F exitThroughSlab(typename L::F d, typename L::F below, typename L::F above, typename L::F parallel)
{
    using F = typename L::F;
    const F t = L::select(d > 0.0f, above, below) / L::abs(d);
    return L::select(L::abs(d) >= parallel, t, __builtin_inff());
}

// The lesser of a and b, the one before where they are equal.
template <class L>
typename L::F lesser(typename L::F a, typename L::F b)
{
    return L::select(b < a, b, a);
}

// Adds a leaf's visit to the counts of the lanes in lanesLeft: one leaf,
// objectCount tests, and those that found a hit, objectCount less the lane's
// misses (each -1 in misses).
template <class L>
void addLeafCounts(std::int32_t objectCount, typename L::I misses, int lanesLeft, CPacketHits& out)
{
    using I = typename L::I;
    const I visiting = L::maskI(L::fromBits(lanesLeft));
    const I tests = L::set1I(objectCount);
    L::storeI(out.leafsVisited, L::subI(L::loadI(out.leafsVisited), visiting));  // a visiting lane's mask is -1
    L::storeI(out.intersectionTests, L::addI(L::loadI(out.intersectionTests), L::andI(tests, visiting)));
    L::storeI(out.hitTests, L::addI(L::loadI(out.hitTests), L::andI(L::addI(tests, misses), visiting)));
}

// Adds a visit of a leaf that lists nothing to the counts of the lanes in
// lanesLeft, as addLeafCounts does for objectCount 0.
template <class L>
void addLeafVisits(int lanesLeft, CPacketHits& out)
{
    const typename L::I visiting = L::maskI(L::fromBits(lanesLeft));
    L::storeI(out.leafsVisited, L::subI(L::loadI(out.leafsVisited), visiting));  // a visiting lane's mask is -1
}

// A leaf for shadow rays, for lanesLeft: whether some listed square is hit
// within tmax, which is so exactly when the nearest hit lies within it. Marks
// and gives the lanes that found one. Every square is tested, as the
// reference tests them, for the count of tests that found a hit; adds the
// leaf's counts to the lanes'.
template <class L, bool mixed>
int shadowLeaf(const CPacketSceneView& scene, const CPacketNode& n, CRays<L>& r, typename L::F parallel,
               typename L::F tmax, int lanesLeft, CPacketHits& out)
{
    using F = typename L::F;
    using M = typename L::M;
    using I = typename L::I;
    const F zero = 0.0f;
    // t > tmax is q < -tmax.
    const F minusTmax = -tmax;
    const std::int32_t* objects = scene.leafObjects + n.firstObject;
    M noneFound = L::notM(zero < zero);
    I misses = L::set1I(0);
    for (std::int32_t k = 0; k < n.objectCount; ++k) {
        F q;
        std::int32_t object;
        const M miss = objectMisses<L, mixed>(scene, objects[k], r, false, parallel, q, object);
        misses = L::addI(misses, L::maskI(miss));  // a missing lane's mask is -1
        noneFound = noneFound & (miss | (q < minusTmax));
    }
    addLeafCounts<L>(n.objectCount, misses, lanesLeft, out);
    const int accepted = ~L::bits(noneFound) & lanesLeft;
    for (int b = accepted; b != 0; b &= b - 1)
        out.object[__builtin_ctz(unsigned(b))] = 0;
    return accepted;
}
// The strictly nearest hit among a leaf's listed objects, for every lane (among
// equal t the earlier one): its t, the object, the lanes that hit nothing;
// adds the leaf's counts to those of the lanes in lanesLeft.
template <class L>
struct CLeafNearest {
    typename L::F t;
    typename L::I object;
    typename L::M noneHit;
};

// Rays from the eye in a scene of squares alone (eyeSquares), whose eye tests
// are finite, never find a NaN q at a square they do not miss: lz is finite,
// ez a sum of products of finite numbers (at most infinite), and at least
// the limit in size. Their nearer test then needs no account of the lanes
// that have hit nothing yet: bestQ begins at -infinity, below every q but
// -infinity itself. A lane whose only hits have q = -infinity keeps no
// object, where the reference keeps the first of them, but its t is +infinity
// either way, which lies beyond every tmax (all finite): nearestLeaf keeps
// it for no lane. Those lanes' misses tell the lanes that hit nothing.
template <class L, bool mixed, bool eyeSquares = false>
__attribute__((always_inline)) inline CLeafNearest<L> leafNearest(const CPacketSceneView& scene,
                                                                  const CPacketNode& n, CRays<L>& r,
                                                                  bool fromEye, typename L::F parallel,
                                                                  int lanesLeft, CPacketHits& out)
{
    using F = typename L::F;
    using M = typename L::M;
    using I = typename L::I;
    const F zero = 0.0f;
    const std::int32_t* objects = scene.leafObjects + n.firstObject;
    // The nearest hit's q, -t: a nearer hit has the greater q.
    I bestObject = L::set1I(-1);
    I misses = L::set1I(0);
    if constexpr (eyeSquares) {
        static_assert(!mixed, "eye squares are a scene of squares alone");
        F bestQ = -__builtin_inff();
        for (std::int32_t k = 0; k < n.objectCount; ++k) {
            F q;
            const std::int32_t object = objects[k];
            const M miss = squareMisses<L>(scene, object, r, true, parallel, q);
            misses = L::addI(misses, L::maskI(miss));  // a missing lane's mask is -1
            const M nearer = L::andNot(miss, q > bestQ);
            bestQ = L::select(nearer, q, bestQ);
            bestObject = L::selectI(nearer, L::set1I(object), bestObject);
        }
        addLeafCounts<L>(n.objectCount, misses, lanesLeft, out);
        return {-bestQ, bestObject, L::eqI(misses, L::set1I(-n.objectCount))};
    }
    if (mixed && n.objectCount == 1) {
        // The heuristic's many leaves of one object: the loop below run once,
        // but for the t and object of the lanes that hit nothing, which the
        // callers never read.
        F q;
        std::int32_t object;
        const M miss = objectMisses<L, mixed>(scene, objects[0], r, fromEye, parallel, q, object);
        addLeafCounts<L>(1, L::maskI(miss), lanesLeft, out);
        return {-q, L::set1I(object), miss};
    }
    M noneHit = L::notM(zero < zero);
    F bestQ = zero;
    for (std::int32_t k = 0; k < n.objectCount; ++k) {
        F q;
        std::int32_t object;
        const M miss = objectMisses<L, mixed>(scene, objects[k], r, fromEye, parallel, q, object);
        misses = L::addI(misses, L::maskI(miss));  // a missing lane's mask is -1
        const M nearer = L::andNot(miss, noneHit | (q > bestQ));
        bestQ = L::select(nearer, q, bestQ);
        bestObject = L::selectI(nearer, L::set1I(object), bestObject);
        noneHit = noneHit & miss;
    }
    addLeafCounts<L>(n.objectCount, misses, lanesLeft, out);
    return {-bestQ, bestObject, noneHit};
}

// A leaf for camera and reflected rays, for lanesLeft: the strictly nearest
// hit among the listed squares wins (among equal t the earlier one), and it
// counts unless it lies beyond tmax. Keeps and gives the lanes whose search it
// ends; adds the leaf's counts to the lanes'.
template <class L, bool mixed, bool eyeSquares = false>
__attribute__((always_inline)) inline int nearestLeaf(const CPacketSceneView& scene, const CPacketNode& n,
                                                      CRays<L>& r, bool fromEye, typename L::F parallel,
                                                      typename L::F tmax, int lanesLeft, CPacketHits& out)
{
    using M = typename L::M;
    const CLeafNearest<L> nearest = leafNearest<L, mixed, eyeSquares>(scene, n, r, fromEye, parallel, lanesLeft, out);
    // With eyeSquares a lane that hit nothing has t = +infinity, beyond tmax.
    const int accepted =
        ~L::bits(eyeSquares ? nearest.t > tmax : (nearest.t > tmax) | nearest.noneHit) & lanesLeft;
    if (accepted != 0) {
        const M keep = L::fromBits(accepted);
        L::storeI(out.object, L::selectI(keep, nearest.object, L::loadI(out.object)));
        L::store(out.t, L::select(keep, nearest.t, L::load(out.t)));
    }
    return accepted;
}

// The leaf of a scene that may list triangles, out of the walk: inlined there,
// its larger tests would crowd the walk of squares alone.
template <class L>
__attribute__((noinline)) int nearestMixedLeaf(const CPacketSceneView& scene, const CPacketNode& n, CRays<L>& r,
                                               bool fromEye, typename L::F parallel, typename L::F tmax, int lanesLeft,
                                               CPacketHits& out)
{
    return nearestLeaf<L, true>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out);
}

// A leaf of a tree of own-side planes, for any kind of ray, for lanesLeft, as
// CBSPLeaf::traverseOwnSide: the strictly nearest hit among the listed squares
// (among equal t the earlier one) ends the lane's search when it lies within
// tmax; one beyond tmax but nearer than the lane's best so far (bestT, for the
// lanes in bests) becomes its best so far. Gives the lanes whose search it
// ends; adds the leaf's counts to the lanes'.
template <class L, bool mixed>
__attribute__((always_inline)) inline int ownSideLeafInWalk(const CPacketSceneView& scene, const CPacketNode& n,
                                                            CRays<L>& r, bool fromEye, typename L::F parallel,
                                                            typename L::F tmax, int lanesLeft, CPacketHits& out,
                                                            typename L::F& bestT, int& bests)
{
    using M = typename L::M;
    const CLeafNearest<L> nearest = leafNearest<L, mixed>(scene, n, r, fromEye, parallel, lanesLeft, out);
    const int hit = ~L::bits(nearest.noneHit) & lanesLeft;
    const int inside = ~L::bits(nearest.t > tmax) & hit;
    const int beyond = L::bits(nearest.t < bestT) & hit & ~inside;
    const int kept = inside | beyond;
    if (kept != 0) {
        const M keep = L::fromBits(kept);
        L::storeI(out.object, L::selectI(keep, nearest.object, L::loadI(out.object)));
        L::store(out.t, L::select(keep, nearest.t, L::load(out.t)));
        bestT = L::select(L::fromBits(beyond), nearest.t, bestT);
        bests |= beyond;
    }
    return inside;
}

// The same out of the walk, for a scene of squares alone. A scene with
// triangles has it inlined in its walk: the heuristic's leaves of one triangle
// would pay for a call each.
template <class L, bool mixed>
int ownSideLeaf(const CPacketSceneView& scene, const CPacketNode& n, CRays<L>& r, bool fromEye,
                typename L::F parallel, typename L::F tmax, int lanesLeft, CPacketHits& out, typename L::F& bestT,
                int& bests)
{
    return ownSideLeafInWalk<L, mixed>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out, bestT, bests);
}

// The walk from the root for the lanes in lanesLeft, with their clipped
// intervals (tmax, rayTmin); gives the lanes that visited a leaf. fromInside:
// every lane's interval opens at or before 0, as it does for a ray that starts
// inside the scene box. Given a walk path, the walk begins where it shows the
// walk from the root would first look at its lanes one by one. The view is a
// copy, which the walk's stores to out cannot reach: its arrays' addresses
// need not be read again after each of them. ownSide: the tree's planes list
// objects by their own side, and each lane walks as CBSPNode::traverseOwnSide.
// mixed: the leaves list triangles as well as squares.
template <class L, bool fromEye, bool fromInside, bool ownSide, bool mixed>
__attribute__((always_inline)) inline int walkTree(const CPacketSceneView scene, bool anyHit, CRays<L>& r,
                                                   typename L::F tmax, const typename L::F rayTmin, int lanesLeft,
                                                   CPacketHits& out, void* stackMemory, CWalkPath* walkPath)
{
    using CEntry = CStackEntry<L, ownSide>;
    static_assert(sizeof(CEntry) <= packetStackEntryBytes, "stack entries outgrow their memory");
    using F = typename L::F;
    using M = typename L::M;
    const F parallel = parallelLimit<L>();
    const F zero = 0.0f;
    int reached = 0;
    int done = 0;  // lanes whose search has ended with a hit
    // Own-side planes: the lanes holding a hit beyond the leaf that found it,
    // and each lane's best t so far (ray.tmax in the reference walk).
    int bests = 0;
    F bestT = tmax;
    const F firstVisit = -__builtin_inff();

    // A node pushes at most two entries, both for its children, and every entry
    // on the stack was pushed by an ancestor of the node in hand or by that
    // node: at most two per level.
    CEntry* stack = static_cast<CEntry*>(stackMemory);
    int depth = 0;
    auto push = [&](const CPacketNode* node, int laneBits, F laneTmax, F laneTmin) {
        if (laneBits == 0)
            return;
        if constexpr (ownSide)
            stack[depth++] = CEntry{laneTmax, laneTmin, node, laneBits};
        else
            stack[depth++] = CEntry{laneTmax, node, laneBits};
        (void)laneTmin;
    };

    // Lanes in hand are never done: done grows only at leaves, and the walk
    // leaves a leaf for a stack entry, without its done lanes. Nor is the hand
    // ever empty on the way down: an internal node hands some of its lanes on.
    const CPacketNode* node = scene.nodes;
    if (walkPath != nullptr && lanesLeft != 0) {
        if constexpr (fromEye)
            node = eyeWalkStart<L, fromInside>(scene, r.d, tmax, rayTmin, lanesLeft, *walkPath);
        else
            node = shadowWalkStart<L>(scene, r.o, r.d, tmax, lanesLeft, *walkPath);
    }
    while (lanesLeft != 0) {
        while (node->objectCount < 0) {
            // Internal node: the children in the order each ray passes through
            // them. Each lane takes the one of CBSPInternalNode::traverse's four
            // branches that its ray takes, in the same order of tests:
            //
            //   branch of traverse          lanes      first child              its tmax  then
            //   1 origin on the plane       onPlane    front if denom > 0       tmax      -
            //   2 crossing beyond tmax or   nearOnly   near (front if s < 0)    tmax      -
            //     behind the origin
            //   3 crossing before ray.tmin  farOnly    far (back if s < 0)      tmax      -
            //   4 crossing inside           split      near                     t         far with tmax,
            //                                                                             unless a hit
            //
            // toFront gathers the lanes whose first child is the front one; the
            // split lanes visit the other child after it (thenBack, thenFront).
            // The packet goes first where more of its lanes go first, and the
            // second child's entry serves the other lanes' first visit too.
            // The plane's normal is an axis, so for finite rays denom and s are
            // the direction's and origin's component on it (as with the box faces).
            const CPacketNode& n = *node;
            const std::int32_t code = ~n.objectCount;
            const int axis = code & packetNodeAxis;
            const F denom = r.d[axis];
            int toFront, splitLanes;
            F firstTmax, crossing;
            // A lane of branch 3 crosses before its start, so behind its
            // origin too when its interval opens at or before 0: from inside
            // it takes branch 2, and the test for branch 3 is left out.
            if (fromEye && (code & packetEyeOnPlane) == 0) {
                // Rays from the eye share s, and so the near side, and none starts
                // on the plane: the branches differ only in where t lies.
                const F t = n.eyeSide / denom;
                crossing = t;
                const M beyond = (t > tmax) | (t < zero);
                M wholeInterval = beyond;  // lanes whose first child is their only one
                int farOnly = 0;
                if constexpr (!fromInside) {
                    const M behindStart = t < rayTmin;
                    farOnly = L::bits(behindStart) & ~L::bits(beyond);
                    wholeInterval = beyond | behindStart;
                }
                toFront = ((code & packetEyeInFront) != 0 ? ~farOnly : farOnly) & lanesLeft;
                splitLanes = ~L::bits(wholeInterval) & lanesLeft;
                firstTmax = L::select(wholeInterval, tmax, t);
            } else {
                const F s = n.d - r.o[axis];
                const F t = s / denom;
                crossing = t;
                const int nearIsFront = L::bits(s < zero);
                const M onPlane = L::abs(s) < 1e-5f;
                const M beyond = (t > tmax) | (t < zero);
                const int onPlaneBits = L::bits(onPlane), beyondBits = L::bits(beyond);
                M wholeInterval = onPlane | beyond;
                int farOnly = 0;
                if constexpr (!fromInside) {
                    const M behindStart = t < rayTmin;
                    farOnly = L::bits(behindStart) & ~(onPlaneBits | beyondBits);
                    wholeInterval = wholeInterval | behindStart;
                }
                const int nearOnly = beyondBits & ~onPlaneBits;
                const int split = ~L::bits(wholeInterval);
                const int firstIsFront = (onPlaneBits & L::bits(denom > zero)) |
                                         ((nearOnly | split) & nearIsFront) | (farOnly & ~nearIsFront);
                toFront = firstIsFront & lanesLeft;
                splitLanes = split & lanesLeft;
                firstTmax = L::select(wholeInterval, tmax, t);
            }

            const CPacketNode* const front = scene.nodes + n.front;
            const CPacketNode* const back = node + 1;
            const int toBack = lanesLeft & ~toFront;
            const int thenBack = splitLanes & toFront;
            const int thenFront = splitLanes & toBack;

            if (toBack == 0) {
                push(back, thenBack, tmax, crossing);
                node = front;
                lanesLeft = toFront;
            } else if (toFront == 0) {
                push(front, thenFront, tmax, crossing);
                node = back;
                lanesLeft = toBack;
            } else if (__builtin_popcount(unsigned(toFront)) >= __builtin_popcount(unsigned(toBack))) {
                // The front first for its lanes; the back then serves the others'
                // first visit and these lanes' second.
                push(front, thenFront, tmax, crossing);
                const M first = L::fromBits(toBack);
                push(back, toBack | thenBack, L::select(first, firstTmax, tmax), L::select(first, firstVisit, crossing));
                node = front;
                lanesLeft = toFront;
            } else {
                push(back, thenBack, tmax, crossing);
                const M first = L::fromBits(toFront);
                push(front, toFront | thenFront, L::select(first, firstTmax, tmax), L::select(first, firstVisit, crossing));
                node = back;
                lanesLeft = toBack;
            }
            tmax = firstTmax;
        }

        // Leaf: every listed square is tested, for every lane that reached it.
        const CPacketNode& n = *node;
        reached |= lanesLeft;
        if (mixed && n.objectCount == 0)
            // An empty leaf, of which the heuristic's trees have many: one
            // visit each, no tests, and no lane's search ends or finds a best.
            addLeafVisits<L>(lanesLeft, out);
        else if constexpr (ownSide && mixed)
            done |= ownSideLeafInWalk<L, true>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out, bestT, bests);
        else if constexpr (ownSide)
            done |= ownSideLeaf<L, false>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out, bestT, bests);
        else if constexpr (mixed)
            done |= anyHit ? shadowLeaf<L, true>(scene, n, r, parallel, tmax, lanesLeft, out)
                           : nearestMixedLeaf<L>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out);
        else
            done |= anyHit ? shadowLeaf<L, false>(scene, n, r, parallel, tmax, lanesLeft, out)
                           : nearestLeaf<L, false, fromEye>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out);
        lanesLeft = 0;
        while (lanesLeft == 0 && depth > 0) {
            --depth;
            const CEntry& entry = stack[depth];
            node = entry.node;
            lanesLeft = entry.lanes & ~done;
            tmax = entry.tmax;
            if constexpr (ownSide) {
                // A second child begins at or past the lane's best so far: its
                // search ends there. Otherwise the child's interval ends at it.
                const int ended = bests & lanesLeft & L::bits(bestT <= entry.tmin);
                done |= ended;
                lanesLeft &= ~ended;
                tmax = L::select(bestT < tmax, bestT, tmax);
            }
        }
    }

    return reached;
}

// The walk of tracePacket; fromEye as the packet's, mixed as the scene's.
template <class L, bool fromEye, bool mixed>
void walkPacket(const CPacketSceneView& scene, const CRayPacket& packet, CPacketHits& out, void* stackMemory,
                CWalkPath* walkPath)
{
    using F = typename L::F;
    using I = typename L::I;
    constexpr int W = L::width;

    // Lanes past count repeat lane 0, so that they compute harmless values.
    const float* sources[6] = {packet.ox, packet.oy, packet.oz, packet.dx, packet.dy, packet.dz};
    alignas(64) float lanes[6][W];
    if (packet.count < W) {
        for (int c = 0; c < 6; ++c) {
            for (int i = 0; i < W; ++i)
                lanes[c][i] = sources[c][i < packet.count ? i : 0];
            sources[c] = lanes[c];
        }
    }
    CRays<L> r;
    for (int a = 0; a < 3; ++a) {
        // From the eye every lane starts at the eye.
        r.o[a] = fromEye ? F(packetEye<L>(packet, a)) : L::loadInHalves(sources[a]);
        r.d[a] = L::loadInHalves(sources[3 + a]);
    }
    if constexpr (mixed)
        r.triangleTests.clear();
    // Every lane up to W, those past count included: out's arrays have room.
    L::storeI(out.object, L::set1I(-1));
    L::store(out.t, 0.0f);

    const F parallel = parallelLimit<L>();
    const F zero = 0.0f;

    // Clip to the scene box, face by face in CRay::clipToBox's order (the
    // lower face of an axis has normal -axis, so denom -d and num o - low),
    // then widen the interval so hits on the box faces survive rounding.
    F tmin = zero;
    F tmax = 1.0e9f;
    // A face whose half-space holds every lane's origin is clipped as such,
    // which the eye's coordinates tell for rays from the eye: each axis has
    // at most one exit of such faces (a slab's, or a face's), taken in after
    // the other faces, so that the quotients do not wait on one another.
    constexpr int allLanes = (1 << W) - 1;
    F exits[3];
    for (int a = 0; a < 3; ++a) {
        exits[a] = __builtin_inff();
        F below, above;
        bool belowHolds, aboveHolds;
        if (fromEye) {
            const float eyeBelow = packetEye<L>(packet, a) - scene.box[2 * a];
            const float eyeAbove = scene.box[2 * a + 1] - packetEye<L>(packet, a);
            below = eyeBelow;
            above = eyeAbove;
            belowHolds = eyeBelow > 0.0f;
            aboveHolds = eyeAbove > 0.0f;
        } else {
            below = r.o[a] - scene.box[2 * a];
            above = scene.box[2 * a + 1] - r.o[a];
            belowHolds = L::bits(below > zero) == allLanes;
            aboveHolds = L::bits(above > zero) == allLanes;
        }
        if (belowHolds && aboveHolds) {
            exits[a] = exitThroughSlab<L>(r.d[a], below, above, parallel);
            continue;
        }
        if (belowHolds)
            exits[a] = exitThroughFace<L>(-r.d[a], below, parallel);
        else
            clipToFace<L>(-r.d[a], below, parallel, tmin, tmax);
        if (aboveHolds)
            exits[a] = exitThroughFace<L>(r.d[a], above, parallel);
        else
            clipToFace<L>(r.d[a], above, parallel, tmin, tmax);
    }
    tmax = lesser<L>(tmax, lesser<L>(lesser<L>(exits[0], exits[1]), exits[2]));
    tmin = tmin - 1e-5f;
    tmax = tmax + 1e-5f;
    const F rayTmin = tmin;

    const I none = L::set1I(0);
    L::storeI(out.leafsVisited, none);
    L::storeI(out.intersectionTests, none);
    L::storeI(out.hitTests, none);

    const int valid = (1 << packet.count) - 1;
    const int lanesLeft = L::bits(tmin < tmax) & valid;
    const bool fromInside = (L::bits(rayTmin > zero) & lanesLeft) == 0;
    int reached;
    if (scene.ownSide)
        reached = fromInside ? walkTree<L, fromEye, true, true, mixed>(scene, packet.anyHit, r, tmax, rayTmin,
                                                                       lanesLeft, out, stackMemory, walkPath)
                             : walkTree<L, fromEye, false, true, mixed>(scene, packet.anyHit, r, tmax, rayTmin,
                                                                        lanesLeft, out, stackMemory, walkPath);
    else
        reached = fromInside ? walkTree<L, fromEye, true, false, mixed>(scene, packet.anyHit, r, tmax, rayTmin,
                                                                        lanesLeft, out, stackMemory, walkPath)
                             : walkTree<L, fromEye, false, false, mixed>(scene, packet.anyHit, r, tmax, rayTmin,
                                                                         lanesLeft, out, stackMemory, walkPath);

    // Lanes past count hold no counts.
    out.total.raysThroughBox = __builtin_popcount(unsigned(reached));
    out.total.leafsVisited = L::sumI(L::loadI(out.leafsVisited));
    out.total.intersectionTests = L::sumI(L::loadI(out.intersectionTests));
    out.total.hitTests = L::sumI(L::loadI(out.hitTests));
}

template <class L>
void tracePacket(const CPacketSceneView& scene, const CRayPacket& packet, CPacketHits& out, void* stackMemory,
                 CWalkPath* walkPath)
{
    // A scene of squares alone walks without the triangles' branch. Rays from
    // the eye of a scene whose eye tests are not all finite are walked as rays
    // from points of their own, from the root.
    if (packet.fromEye && !scene.eyeTestsFinite) {
        if (scene.triangles != nullptr)
            walkPacket<L, false, true>(scene, packet, out, stackMemory, nullptr);
        else
            walkPacket<L, false, false>(scene, packet, out, stackMemory, nullptr);
    } else if (scene.triangles != nullptr) {
        if (packet.fromEye)
            walkPacket<L, true, true>(scene, packet, out, stackMemory, walkPath);
        else
            walkPacket<L, false, true>(scene, packet, out, stackMemory, walkPath);
    } else if (packet.fromEye) {
        walkPacket<L, true, false>(scene, packet, out, stackMemory, walkPath);
    } else {
        walkPacket<L, false, false>(scene, packet, out, stackMemory, walkPath);
    }
}

}  // namespace packetTraversal
