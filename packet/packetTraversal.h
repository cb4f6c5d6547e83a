#pragma once

// The packet traversal, written once over a lane type L (CScalarLanes,
// CSse2Lanes, CAvx2Lanes) and compiled in one translation unit per instruction
// set. Everything here is a template over L, so each unit's code keeps its own
// symbols. No non-template inline function may be added here.
//
// Each lane follows exactly the walk that CRayTracer::intersect and the nodes'
// traverse make for its ray: the same float operations in the same order, the
// same leaves in the same order with the same intervals, the same objects, the
// same nearest hit. Lanes are independent; the packet only shares the node
// records and the object data it loads.

#include <cstddef>
#include <cstdint>

#include "packet/packetData.h"

namespace packetTraversal {

// |x| < 1e-6 with the bound in double, as the reference compares a float with
// the double constant: for every float x the same as |x| < limit.
template <class L>
float parallelLimit()
{
    float limit = 1e-6f;
    if (double(limit) < 1e-6) {
        // The next float up: nothing lies between 1e-6 and it.
        std::uint32_t bits;
        __builtin_memcpy(&bits, &limit, sizeof bits);
        ++bits;
        __builtin_memcpy(&limit, &bits, sizeof bits);
    }
    return limit;
}

template <class L>
struct CStackEntry {
    typename L::F tmax;
    std::int32_t node;
    int lanes;
};

template <class L>
struct CRays {
    typename L::F ox, oy, oz, dx, dy, dz;
};

// The test of CSquare::intersect of square `index`, for every lane: hit mask and t.
template <class L>
typename L::M squareHits(const CPacketSceneView& scene, std::int32_t index, const CRays<L>& r, bool fromEye,
                         typename L::F parallel, typename L::F& t)
{
    using F = typename L::F;
    const CPacketSquare& square = scene.squares[index];
    const float* m = square.inverse;
    F lx, ly, lz;
    if (fromEye) {
        lx = L::set1(square.localEye[0]);
        ly = L::set1(square.localEye[1]);
        lz = L::set1(square.localEye[2]);
    } else {
        const F w0 = L::add(L::add(L::add(L::mul(L::set1(m[0]), r.ox), L::mul(L::set1(m[1]), r.oy)),
                                   L::mul(L::set1(m[2]), r.oz)),
                            L::set1(m[3]));
        const F w1 = L::add(L::add(L::add(L::mul(L::set1(m[4]), r.ox), L::mul(L::set1(m[5]), r.oy)),
                                   L::mul(L::set1(m[6]), r.oz)),
                            L::set1(m[7]));
        const F w2 = L::add(L::add(L::add(L::mul(L::set1(m[8]), r.ox), L::mul(L::set1(m[9]), r.oy)),
                                   L::mul(L::set1(m[10]), r.oz)),
                            L::set1(m[11]));
        if (square.affine) {
            // The fourth row gives exactly 1 for a finite point, and w / 1 is w.
            lx = w0;
            ly = w1;
            lz = w2;
        } else {
            const float* b = scene.bottomRows + 4 * std::size_t(index);
            const F w3 = L::add(L::add(L::add(L::mul(L::set1(b[0]), r.ox), L::mul(L::set1(b[1]), r.oy)),
                                       L::mul(L::set1(b[2]), r.oz)),
                                L::set1(b[3]));
            const F q = L::div(L::set1(1.0f), w3);
            lx = L::mul(w0, q);
            ly = L::mul(w1, q);
            lz = L::mul(w2, q);
        }
    }
    const F ex =
        L::add(L::add(L::mul(L::set1(m[0]), r.dx), L::mul(L::set1(m[1]), r.dy)), L::mul(L::set1(m[2]), r.dz));
    const F ey =
        L::add(L::add(L::mul(L::set1(m[4]), r.dx), L::mul(L::set1(m[5]), r.dy)), L::mul(L::set1(m[6]), r.dz));
    const F ez =
        L::add(L::add(L::mul(L::set1(m[8]), r.dx), L::mul(L::set1(m[9]), r.dy)), L::mul(L::set1(m[10]), r.dz));

    const F zero = L::set1(0.0f);
    const F half = L::set1(0.5f);
    t = L::neg(L::div(lz, ez));
    const F px = L::add(lx, L::mul(ex, t));
    const F py = L::add(ly, L::mul(ey, t));
    typename L::M miss = L::lt(L::abs(ez), parallel);
    miss = L::either(miss, L::le(t, zero));
    miss = L::either(miss, L::ge(L::abs(px), half));
    miss = L::either(miss, L::ge(L::abs(py), half));
    return L::notM(miss);
}

// CRay::clipToPlane for every lane.
template <class L>
void clipToPlane(const CRays<L>& r, float nx, float ny, float nz, float d, typename L::F parallel,
                 typename L::F& tmin, typename L::F& tmax)
{
    using F = typename L::F;
    using M = typename L::M;
    const F x = L::set1(nx), y = L::set1(ny), z = L::set1(nz);
    const F zero = L::set1(0.0f);
    const F denom = L::add(L::add(L::mul(r.dx, x), L::mul(r.dy, y)), L::mul(r.dz, z));
    const F num = L::sub(L::set1(d), L::add(L::add(L::mul(r.ox, x), L::mul(r.oy, y)), L::mul(r.oz, z)));
    const M isParallel = L::lt(L::abs(denom), parallel);
    const M outside = L::both(isParallel, L::lt(num, zero));
    const F t = L::div(num, denom);
    const M leaving = L::andNot(isParallel, L::gt(denom, zero));
    const M entering = L::andNot(isParallel, L::notM(L::gt(denom, zero)));
    tmax = L::select(L::both(leaving, L::lt(t, tmax)), t, tmax);
    tmin = L::select(L::both(entering, L::gt(t, tmin)), t, tmin);
    tmax = L::select(outside, zero, tmax);
    tmin = L::select(outside, zero, tmin);
}

// Adds a leaf's tests that found a hit, counted by lane in hits, to the lanes
// of lanesLeft in out.laneHitTests.
template <class L>
void addHitTests(typename L::I hits, int lanesLeft, CPacketHits& out)
{
    const typename L::I found = L::andI(hits, L::maskI(L::fromBits(lanesLeft)));
    L::storeI(out.laneHitTests, L::addI(L::loadI(out.laneHitTests), found));
}

// A leaf for shadow rays, for lanesLeft: whether some listed square is hit
// within tmax, which is so exactly when the nearest hit lies within it. Marks
// and gives the lanes that found one. Every square is tested, as the
// reference tests them, for the count of tests that found a hit (added to
// out.laneHitTests).
template <class L>
int shadowLeaf(const CPacketSceneView& scene, const CPacketNode& n, const CRays<L>& r, typename L::F parallel,
               typename L::F tmax, int lanesLeft, CPacketHits& out)
{
    using F = typename L::F;
    using M = typename L::M;
    using I = typename L::I;
    const F zero = L::set1(0.0f);
    const std::int32_t* objects = scene.leafObjects + n.firstObject;
    M found = L::lt(zero, zero);
    I hits = L::set1I(0);
    for (std::int32_t k = 0; k < n.objectCount; ++k) {
        F t;
        const M hit = squareHits<L>(scene, objects[k], r, false, parallel, t);
        hits = L::subI(hits, L::maskI(hit));  // a hit lane's mask is -1
        found = L::either(found, L::andNot(L::gt(t, tmax), hit));
    }
    addHitTests<L>(hits, lanesLeft, out);
    const int accepted = L::bits(found) & lanesLeft;
    for (int b = accepted; b != 0; b &= b - 1)
        out.object[__builtin_ctz(unsigned(b))] = 0;
    return accepted;
}

// A leaf for camera and reflected rays, for lanesLeft: the strictly nearest
// hit among the listed squares wins (among equal t the earlier one), and it
// counts unless it lies beyond tmax. Keeps and gives the lanes whose search it
// ends; adds each test that found a hit to its lane of out.laneHitTests.
template <class L>
int nearestLeaf(const CPacketSceneView& scene, const CPacketNode& n, const CRays<L>& r, bool fromEye,
                typename L::F parallel, typename L::F tmax, int lanesLeft, CPacketHits& out)
{
    using F = typename L::F;
    using M = typename L::M;
    using I = typename L::I;
    constexpr int W = L::width;
    const F zero = L::set1(0.0f);
    const std::int32_t* objects = scene.leafObjects + n.firstObject;
    M has = L::lt(zero, zero);
    F best = zero;
    I bestObject = L::set1I(-1);
    I hits = L::set1I(0);
    for (std::int32_t k = 0; k < n.objectCount; ++k) {
        F t;
        const M hit = squareHits<L>(scene, objects[k], r, fromEye, parallel, t);
        hits = L::subI(hits, L::maskI(hit));  // a hit lane's mask is -1
        const M nearer = L::both(hit, L::either(L::notM(has), L::lt(t, best)));
        best = L::select(nearer, t, best);
        bestObject = L::selectI(nearer, L::set1I(objects[k]), bestObject);
        has = L::either(has, hit);
    }
    addHitTests<L>(hits, lanesLeft, out);
    const int accepted = L::bits(L::andNot(L::gt(best, tmax), has)) & lanesLeft;
    if (accepted != 0) {
        alignas(64) float bestT[W];
        alignas(64) std::int32_t bestIndex[W];
        L::store(bestT, best);
        L::storeI(bestIndex, bestObject);
        for (int b = accepted; b != 0; b &= b - 1) {
            const int lane = __builtin_ctz(unsigned(b));
            out.object[lane] = bestIndex[lane];
            out.t[lane] = bestT[lane];
        }
    }
    return accepted;
}

// The walk of tracePacket; fromEye as the packet's.
template <class L, bool fromEye>
void walkPacket(const CPacketSceneView& scene, const CRayPacket& packet, CPacketHits& out, void* stackMemory)
{
    static_assert(sizeof(CStackEntry<L>) <= packetStackEntryBytes, "stack entries outgrow their memory");
    using F = typename L::F;
    using M = typename L::M;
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
    r.ox = L::load(sources[0]);
    r.oy = L::load(sources[1]);
    r.oz = L::load(sources[2]);
    r.dx = L::load(sources[3]);
    r.dy = L::load(sources[4]);
    r.dz = L::load(sources[5]);
    for (int i = 0; i < packet.count; ++i) {
        out.object[i] = -1;
        out.t[i] = 0.0f;
    }

    const F parallel = L::set1(parallelLimit<L>());
    const F zero = L::set1(0.0f);

    // Clip to the scene box, then widen the interval so hits on the box faces
    // survive rounding.
    F tmin = zero;
    F tmax = L::set1(1.0e9f);
    const float* box = scene.box;
    clipToPlane<L>(r, -1.0f, 0.0f, 0.0f, -box[0], parallel, tmin, tmax);
    clipToPlane<L>(r, 1.0f, 0.0f, 0.0f, box[1], parallel, tmin, tmax);
    clipToPlane<L>(r, 0.0f, -1.0f, 0.0f, -box[2], parallel, tmin, tmax);
    clipToPlane<L>(r, 0.0f, 1.0f, 0.0f, box[3], parallel, tmin, tmax);
    clipToPlane<L>(r, 0.0f, 0.0f, -1.0f, -box[4], parallel, tmin, tmax);
    clipToPlane<L>(r, 0.0f, 0.0f, 1.0f, box[5], parallel, tmin, tmax);
    tmin = L::sub(tmin, L::set1(1e-5f));
    tmax = L::add(tmax, L::set1(1e-5f));
    const F rayTmin = tmin;

    // Per ray, 32 bits suffice: a ray visits every node at most once, and a tree
    // holds at most 2^24 leaves and 2^28 object references.
    I leafVisits = L::set1I(0);
    I tests = L::set1I(0);
    L::storeI(out.laneHitTests, L::set1I(0));

    const int valid = (1 << packet.count) - 1;
    int lanesLeft = L::bits(L::lt(tmin, tmax)) & valid;
    int done = 0;  // lanes whose search has ended with a hit

    // A node pushes at most two entries, both for its children, and every entry
    // on the stack was pushed by an ancestor of the node in hand or by that
    // node: at most two per level.
    CStackEntry<L>* stack = static_cast<CStackEntry<L>*>(stackMemory);
    int depth = 0;
    auto push = [&](std::int32_t node, int laneBits, F laneTmax) {
        if (laneBits != 0)
            stack[depth++] = CStackEntry<L>{laneTmax, node, laneBits};
    };

    std::int32_t node = 0;
    while (true) {
        lanesLeft &= ~done;
        if (lanesLeft == 0) {
            if (depth == 0)
                break;
            --depth;
            node = stack[depth].node;
            lanesLeft = stack[depth].lanes;
            tmax = stack[depth].tmax;
            continue;
        }
        const CPacketNode& n = scene.nodes[node];

        if (n.objectCount >= 0) {
            // Leaf: every listed square is tested, for every lane that reached it.
            const I visiting = L::maskI(L::fromBits(lanesLeft));
            leafVisits = L::addI(leafVisits, L::andI(visiting, L::set1I(1)));
            tests = L::addI(tests, L::andI(visiting, L::set1I(n.objectCount)));
            done |= packet.anyHit
                        ? shadowLeaf<L>(scene, n, r, parallel, tmax, lanesLeft, out)
                        : nearestLeaf<L>(scene, n, r, fromEye, parallel, tmax, lanesLeft, out);
            lanesLeft = 0;
            continue;
        }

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
        const F nx = L::set1(n.nx), ny = L::set1(n.ny), nz = L::set1(n.nz);
        const F denom = L::add(L::add(L::mul(r.dx, nx), L::mul(r.dy, ny)), L::mul(r.dz, nz));
        int toFront, splitLanes;
        F firstTmax;
        if (fromEye && !(__builtin_fabsf(n.eyeSide) < 1e-5f)) {
            // Rays from the eye share s, and so the near side, and none starts
            // on the plane: the branches differ only in where t lies.
            const F t = L::div(L::set1(n.eyeSide), denom);
            const M beyond = L::either(L::gt(t, tmax), L::lt(t, zero));
            const M behindStart = L::lt(t, rayTmin);
            const int farOnly = L::bits(L::andNot(beyond, behindStart));
            toFront = (n.eyeSide < 0.0f ? ~farOnly : farOnly) & lanesLeft;
            const M split = L::notM(L::either(beyond, behindStart));
            splitLanes = L::bits(split) & lanesLeft;
            firstTmax = L::select(split, t, tmax);
        } else {
            const F s =
                L::sub(L::set1(n.d), L::add(L::add(L::mul(r.ox, nx), L::mul(r.oy, ny)), L::mul(r.oz, nz)));
            const F t = L::div(s, denom);
            const M nearIsFront = L::lt(s, zero);
            const M onPlane = L::lt(L::abs(s), L::set1(1e-5f));
            const M beyond = L::either(L::gt(t, tmax), L::lt(t, zero));
            const M behindStart = L::lt(t, rayTmin);
            const M nearOnly = L::andNot(onPlane, beyond);
            const M farOnly = L::andNot(L::either(onPlane, beyond), behindStart);
            const M split = L::notM(L::either(L::either(onPlane, beyond), behindStart));
            const M firstIsFront =
                L::either(L::either(L::both(onPlane, L::gt(denom, zero)),
                                    L::both(L::either(nearOnly, split), nearIsFront)),
                          L::andNot(nearIsFront, farOnly));
            toFront = L::bits(firstIsFront) & lanesLeft;
            splitLanes = L::bits(split) & lanesLeft;
            firstTmax = L::select(split, t, tmax);
        }

        const std::int32_t back = node + 1;
        const int toBack = lanesLeft & ~toFront;
        const int thenBack = splitLanes & toFront;
        const int thenFront = splitLanes & toBack;

        if (toBack == 0) {
            push(back, thenBack, tmax);
            node = n.front;
            lanesLeft = toFront;
        } else if (toFront == 0) {
            push(n.front, thenFront, tmax);
            node = back;
            lanesLeft = toBack;
        } else if (__builtin_popcount(unsigned(toFront)) >= __builtin_popcount(unsigned(toBack))) {
            // The front first for its lanes; the back then serves the others'
            // first visit and these lanes' second.
            push(n.front, thenFront, tmax);
            push(back, toBack | thenBack, L::select(L::fromBits(toBack), firstTmax, tmax));
            node = n.front;
            lanesLeft = toFront;
        } else {
            push(back, thenBack, tmax);
            push(n.front, toFront | thenFront, L::select(L::fromBits(toFront), firstTmax, tmax));
            node = back;
            lanesLeft = toBack;
        }
        tmax = firstTmax;
    }

    alignas(64) std::int32_t visitsOut[W], testsOut[W];
    L::storeI(visitsOut, leafVisits);
    L::storeI(testsOut, tests);
    out.raysThroughBox = 0;
    for (int i = 0; i < packet.count; ++i) {
        out.leafsVisited[i] = visitsOut[i];
        out.intersectionTests[i] = testsOut[i];
        out.raysThroughBox += visitsOut[i] > 0;
    }
    // Lanes that never reached a leaf hold no hits.
    out.hitTests = 0;
    for (int i = 0; i < W; ++i)
        out.hitTests += out.laneHitTests[i];
}

template <class L>
void tracePacket(const CPacketSceneView& scene, const CRayPacket& packet, CPacketHits& out, void* stackMemory)
{
    if (packet.fromEye)
        walkPacket<L, true>(scene, packet, out, stackMemory);
    else
        walkPacket<L, false>(scene, packet, out, stackMemory);
}

}  // namespace packetTraversal
