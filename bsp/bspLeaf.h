#pragma once

#include "bsp/bspNode.h"
#include "bsp/objectList.h"

// Build totals over the whole process, the window program's record of what it
// built: leaves, and the sum of their list sizes (an object listed in several
// leaves counts once per leaf). Each tracer adds its tree's totals.
extern int numLeafs;
extern int numObjInLeafs;

// Per image, per thread: leaf visits, ray-object tests, and the tests that
// found a hit (the object's test returned one, nearest or not).
extern thread_local long long numLeafsVisited;
extern thread_local long long numIntersectionTests;
extern thread_local long long numHitTests;

// The calling thread's three counters read together, for the cost of one pixel or ray.
struct CTraversalCounts {
    long long leafsVisited;
    long long intersectionTests;
    long long hitTests;
};
CTraversalCounts traversalCounts();

// Adds to the calling thread's three counters, for a packet of rays counted at once.
// (Other units reach the thread-local counters through these two functions.)
void addTraversalCounts(const CTraversalCounts& counts);

// A node that lists the objects reaching into its part of space.
class CBSPLeaf : public CBSPNode {
public:
    CObjectList* objects;  // owned; the objects themselves are not

    CBSPLeaf(CObjectList* objectList, CBoundingBox nodeBox);
    ~CBSPLeaf() override;

    // The nearest hit among the listed objects, dropped if it lies beyond tmax.
    void traverse(CRay& ray, CHitList& hits, float tmin, float tmax) override;
    void traverseOwnSide(CRay& ray, CHitList& best, float tmin, float tmax) override;
    void accept(CTreeVisitor& visitor, int depth) const override;
};
