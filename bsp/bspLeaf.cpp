#include "bsp/bspLeaf.h"

#include "bsp/treeWalk.h"
#include "geometry/object.h"

int numLeafs = 0;
int numObjInLeafs = 0;
thread_local long long numLeafsVisited = 0;
thread_local long long numIntersectionTests = 0;
thread_local long long numHitTests = 0;

// Read here, beside their definition, the counters need no thread-local
// wrapper call (and give the sanitizer's null checks nothing to trip on).
CTraversalCounts traversalCounts() { return {numLeafsVisited, numIntersectionTests, numHitTests}; }

void addTraversalCounts(const CTraversalCounts& counts)
{
    numLeafsVisited += counts.leafsVisited;
    numIntersectionTests += counts.intersectionTests;
    numHitTests += counts.hitTests;
}

CBSPLeaf::CBSPLeaf(CObjectList* objectList, CBoundingBox nodeBox) : CBSPNode(nodeBox), objects(objectList) {}

CBSPLeaf::~CBSPLeaf() { delete objects; }

void CBSPLeaf::accept(CTreeVisitor& visitor, int depth) const { visitor.leaf(*this, depth); }

void CBSPLeaf::traverse(CRay& ray, CHitList& hits, float /*tmin*/, float tmax)
{
    hits.count = 0;
    ++numLeafsVisited;

    CHitList scratch;
    for (CObject* object : *objects) {
        ++numIntersectionTests;
        if (!object->intersect(ray, scratch))
            continue;
        ++numHitTests;
        // Strictly nearer only: among equal t the earlier object wins.
        if (hits.count == 0 || scratch.hits[0].t < hits.hits[0].t)
            hits.copyFrom(scratch);
    }

    // A hit exactly at tmax still counts.
    if (hits.count > 0 && hits.hits[0].t > tmax)
        hits.count = 0;
}

void CBSPLeaf::traverseOwnSide(CRay& ray, CHitList& best, float /*tmin*/, float tmax)
{
    ++numLeafsVisited;

    CHitList nearest, scratch;
    for (CObject* object : *objects) {
        ++numIntersectionTests;
        if (!object->intersect(ray, scratch))
            continue;
        ++numHitTests;
        if (nearest.count == 0 || scratch.hits[0].t < nearest.hits[0].t)
            nearest.copyFrom(scratch);
    }
    if (nearest.count == 0)
        return;
    const float t = nearest.hits[0].t;
    if (!(t > tmax)) {
        // Inside the interval, which never reaches past the best so far.
        best.copyFrom(nearest);
    } else if (t < ray.tmax) {
        best.copyFrom(nearest);
        ray.tmax = t;
    }
}
