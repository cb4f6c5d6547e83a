#pragma once

#include "bsp/bspNode.h"
#include "bsp/objectList.h"

// Build totals over the whole process, the window program's record of what it
// built: leaves, and the sum of their list sizes (an object listed in several
// leaves counts once per leaf). Each tracer adds its tree's totals.
extern int numLeafs;
extern int numObjInLeafs;

// Per image, per thread: leaf visits and ray-object tests.
extern thread_local long long numLeafsVisited;
extern thread_local long long numIntersectionTests;

// The calling thread's two counters read together, for the cost of one pixel.
struct CTraversalCounts {
    long long leafsVisited;
    long long intersectionTests;
};
CTraversalCounts traversalCounts();

// Adds to the calling thread's two counters, for a packet of rays counted at once.
// (Other units reach the thread-local counters through these two functions.)
void addTraversalCounts(long long leafsVisited, long long intersectionTests);

// A node that lists the objects reaching into its part of space.
class CBSPLeaf : public CBSPNode {
public:
    CObjectList* objects;  // owned; the objects themselves are not

    CBSPLeaf(CObjectList* objectList, CBoundingBox nodeBox);
    ~CBSPLeaf() override;

    // The nearest hit among the listed objects, dropped if it lies beyond tmax.
    void traverse(CRay& ray, CHitList& hits, float tmin, float tmax) override;
    void accept(CTreeVisitor& visitor, int depth) const override;
};
