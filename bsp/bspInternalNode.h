#pragma once

#include "bsp/bspNode.h"
#include "geometry/plane.h"

// A node cut by an axis-aligned plane: back holds what lies below it or straddles
// it, front what lies above it or straddles it.
class CBSPInternalNode : public CBSPNode {
public:
    CPlane plane;
    CBSPNode* back;
    CBSPNode* front;

    CBSPInternalNode(const CPlane& splitPlane, CBSPNode* backChild, CBSPNode* frontChild, CBoundingBox nodeBox);
    ~CBSPInternalNode() override;

    // Visits the children in the order the ray passes through them, and stops
    // after the near one when it produced a hit.
    void traverse(CRay& ray, CHitList& hits, float tmin, float tmax) override;
    void traverseOwnSide(CRay& ray, CHitList& best, float tmin, float tmax) override;
    void accept(CTreeVisitor& visitor, int depth) const override;

private:
    // The children in the order a ray whose part of the node ends at tmax
    // passes through them: the first over the whole part when second is null,
    // else the first up to the crossing t and the second from it.
    struct CVisitOrder {
        CBSPNode* first;
        CBSPNode* second;
        float t;
    };
    CVisitOrder visitOrder(const CRay& ray, float tmax) const;
};
