/*
 * Keeps a table of ray costs for each thread, indexed by kind. countRay charges a ray with the
 * difference between two snapshots of the traversal counters, so it must run on the thread that
 * traced the ray. To merge threads, a worker's table is read on that worker and its entries are
 * passed to addRayKindCounts on the collecting thread.
 */
#include "tracer/rayKinds.h"

#include "bsp/bspLeaf.h"

namespace {

thread_local CRayKindTable rayKindCounts;

}  // namespace

CRayKindCounts& CRayKindCounts::operator+=(const CRayKindCounts& other)
{
    rays += other.rays;
    raysThroughBox += other.raysThroughBox;
    leafsVisited += other.leafsVisited;
    intersectionTests += other.intersectionTests;
    hitTests += other.hitTests;
    return *this;
}

bool CRayKindCounts::operator==(const CRayKindCounts& other) const
{
    return rays == other.rays && raysThroughBox == other.raysThroughBox && leafsVisited == other.leafsVisited &&
           intersectionTests == other.intersectionTests && hitTests == other.hitTests;
}

const char* rayKindName(CRayKind kind)
{
    switch (kind) {
    case CRayKind::camera:
        return "camera";
    case CRayKind::shadow:
        return "shadow";
    case CRayKind::reflected:
        break;
    }
    return "reflected";
}

CRayKindTable threadRayKindCounts() { return rayKindCounts; }

void resetRayKindCounts() { rayKindCounts = CRayKindTable(); }

void addRayKindCounts(CRayKind kind, const CRayKindCounts& counts) { rayKindCounts[int(kind)] += counts; }

void countRay(CRayKind kind, const CTraversalCounts& before, const CTraversalCounts& after)
{
    CRayKindCounts& counts = rayKindCounts[int(kind)];
    ++counts.rays;
    // The comparison adds 1 or 0: going from 40 to 43 leaves counts the ray here once, while 40 to
    // 40 leaves this field unchanged.
    counts.raysThroughBox += after.leafsVisited > before.leafsVisited;
    counts.leafsVisited += after.leafsVisited - before.leafsVisited;
    counts.intersectionTests += after.intersectionTests - before.intersectionTests;
    counts.hitTests += after.hitTests - before.hitTests;
}
