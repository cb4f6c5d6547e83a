#include "bsp/bspInternalNode.h"

#include <cmath>

#include "bsp/treeWalk.h"

CBSPInternalNode::CBSPInternalNode(const CPlane& splitPlane, CBSPNode* backChild, CBSPNode* frontChild,
                                   CBoundingBox nodeBox)
    : CBSPNode(nodeBox), back(backChild), front(frontChild)
{
    plane.nx = splitPlane.nx;
    plane.ny = splitPlane.ny;
    plane.nz = splitPlane.nz;
    plane.d = splitPlane.d;
}

CBSPInternalNode::~CBSPInternalNode()
{
    delete back;
    delete front;
}

void CBSPInternalNode::accept(CTreeVisitor& visitor, int depth) const { visitor.internalNode(*this, depth); }

void CBSPInternalNode::traverse(CRay& ray, CHitList& hits, float tmin, float tmax)
{
    hits.count = 0;

    const float denom = ray.direction.dot(plane.nx, plane.ny, plane.nz);
    // Distance from the origin to the plane: positive on the back side.
    const float s = plane.d - ray.origin.dot(plane.nx, plane.ny, plane.nz);

    CBSPNode* nearChild = back;
    CBSPNode* farChild = front;
    if (s < 0.0f) {
        nearChild = front;
        farChild = back;
    }

    // An origin on the plane belongs to the side the ray heads for.
    if (std::fabs(s) < 1e-5f) {
        (denom > 0.0f ? front : back)->traverse(ray, hits, tmin, tmax);
        return;
    }

    const float t = s / denom;
    if (t > tmax || t < 0.0f) {
        // The crossing lies beyond the interval or behind the origin.
        nearChild->traverse(ray, hits, tmin, tmax);
        return;
    }
    if (t < ray.tmin) {
        farChild->traverse(ray, hits, tmin, tmax);
        return;
    }

    nearChild->traverse(ray, hits, tmin, t);
    if (hits.count > 0)
        return;
    farChild->traverse(ray, hits, t, tmax);
}

void CBSPInternalNode::traverseOwnSide(CRay& ray, CHitList& best, float tmin, float tmax)
{
    const float denom = ray.direction.dot(plane.nx, plane.ny, plane.nz);
    const float s = plane.d - ray.origin.dot(plane.nx, plane.ny, plane.nz);

    CBSPNode* nearChild = back;
    CBSPNode* farChild = front;
    if (s < 0.0f) {
        nearChild = front;
        farChild = back;
    }

    if (std::fabs(s) < 1e-5f) {
        (denom > 0.0f ? front : back)->traverseOwnSide(ray, best, tmin, tmax);
        return;
    }

    const float t = s / denom;
    if (t > tmax || t < 0.0f) {
        nearChild->traverseOwnSide(ray, best, tmin, tmax);
        return;
    }
    if (t < ray.tmin) {
        farChild->traverseOwnSide(ray, best, tmin, tmax);
        return;
    }

    nearChild->traverseOwnSide(ray, best, tmin, t);
    // The best hit so far lies on the near side: no far cell holds a nearer one.
    if (best.count > 0 && best.hits[0].t <= t)
        return;
    // The far cell ends at the best hit so far, which ray.tmax holds.
    farChild->traverseOwnSide(ray, best, t, ray.tmax < tmax ? ray.tmax : tmax);
}
