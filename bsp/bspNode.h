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

    // The walk of a tree whose leaves list each object only on its own side of
    // a plane that is the object's face (the surface area heuristic's trees):
    // a hit found in a leaf but beyond its interval is kept as the best so far
    // and ray.tmax lowered to it, since no other leaf may list that object;
    // the walk goes on to the cells that begin before it. best holds the
    // nearest hit found so far (empty at the start) and is left holding the
    // nearest hit of the ray. Cells are visited in the order traverse visits
    // them, and a hit inside a cell's interval ends the walk as there.
    virtual void traverseOwnSide(CRay& ray, CHitList& best, float tmin, float tmax) = 0;

    // Whether the plane of this internal node lists objects by their own side,
    // so that traverseOwnSide is the walk that finds every hit below it (the
    // surface area heuristic's planes; a tree's planes are all of one kind).
    bool ownSide = false;

    // Calls the visitor's function for this kind of node (see walkTree).
    virtual void accept(CTreeVisitor& visitor, int depth) const = 0;

    // Frees the subtree; the objects it lists are not owned.
    virtual ~CBSPNode() = default;
};
