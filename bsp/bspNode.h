#pragma once

#include "geometry/boundingBox.h"
#include "geometry/hitList.h"
#include "geometry/ray.h"

class CTreeVisitor;

// A node of the BSP tree: the part of space it stands for, and the search for the
// nearest hit of a ray within the interval [tmin, tmax] of that part.
class CBSPNode {
public:
    CBoundingBox box;

    explicit CBSPNode(CBoundingBox nodeBox) : box(nodeBox) {}

    // Empties hits, then leaves in it the nearest hit found in this subtree, if any.
    virtual void traverse(CRay& ray, CHitList& hits, float tmin, float tmax) = 0;

    // Calls the visitor's function for this kind of node (see walkTree).
    virtual void accept(CTreeVisitor& visitor, int depth) const = 0;

    // Frees the subtree; the objects it lists are not owned.
    virtual ~CBSPNode() = default;
};
