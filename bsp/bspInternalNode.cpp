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

CBSPInternalNode::CVisitOrder CBSPInternalNode::visitOrder(const CRay& ray, float tmax) const
{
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
    if (std::fabs(s) < 1e-5f)
        return {denom > 0.0f ? front : back, nullptr, 0.0f};

    const float t = s / denom;
    // The crossing lies beyond the interval or behind the origin.
    if (t > tmax || t < 0.0f)
        return {nearChild, nullptr, 0.0f};
    if (t < ray.tmin)
        return {farChild, nullptr, 0.0f};
    return {nearChild, farChild, t};
}

void CBSPInternalNode::traverse(CRay& ray, CHitList& hits, float tmin, float tmax)
{
    hits.count = 0;
    const CVisitOrder order = visitOrder(ray, tmax);
    if (order.second == nullptr) {
        order.first->traverse(ray, hits, tmin, tmax);
        return;
    }
    order.first->traverse(ray, hits, tmin, order.t);
    if (hits.count > 0)
        return;
    order.second->traverse(ray, hits, order.t, tmax);
}

void CBSPInternalNode::traverseOwnSide(CRay& ray, CHitList& best, float tmin, float tmax)
{
    const CVisitOrder order = visitOrder(ray, tmax);
    if (order.second == nullptr) {
        order.first->traverseOwnSide(ray, best, tmin, tmax);
        return;
    }
    order.first->traverseOwnSide(ray, best, tmin, order.t);
    // The best hit so far lies on the near side: no far cell holds a nearer one.
    if (best.count > 0 && best.hits[0].t <= order.t)
        return;
    // The far cell ends at the best hit so far, which ray.tmax holds.
    order.second->traverseOwnSide(ray, best, order.t, ray.tmax < tmax ? ray.tmax : tmax);
}
