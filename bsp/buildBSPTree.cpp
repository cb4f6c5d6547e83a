#include "bsp/buildBSPTree.h"

#include "app/displayMessage.h"
#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"
#include "geometry/object.h"

namespace {

float CBoundingBox::*const axisMinimum[3] = {&CBoundingBox::xmin, &CBoundingBox::ymin, &CBoundingBox::zmin};
float CBoundingBox::*const axisMaximum[3] = {&CBoundingBox::xmax, &CBoundingBox::ymax, &CBoundingBox::zmax};

CBSPNode* makeLeaf(CObjectList* objects, const CBoundingBox& box)
{
    CBSPNode* leaf = new CBSPLeaf(objects, box);
    if (numLeafs > maxTreeLeaves)
        displayMessage(MSG_ERROR, "BSP tree too large: more than %d leaves", maxTreeLeaves);
    if (numObjInLeafs > maxTreeObjectRefs)
        displayMessage(MSG_ERROR, "BSP tree too large: more than %d objects in its leaves", maxTreeObjectRefs);
    return leaf;
}

}  // namespace

CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth)
{
    const int n = int(objects->size());
    if (!(n > maxNumObjInLeaf && maxTreeDepth > 0))
        return makeLeaf(objects, box);

    // Cut at the midpoint of the longest axis, with that axis's unit vector as normal.
    const int axis = box.longestAxis();
    float CBoundingBox::*const minimum = axisMinimum[axis];
    float CBoundingBox::*const maximum = axisMaximum[axis];
    const float mid = (box.*minimum + box.*maximum) * 0.5f;
    CPlane plane;
    plane.nx = axis == 0 ? 1.0f : 0.0f;
    plane.ny = axis == 1 ? 1.0f : 0.0f;
    plane.nz = axis == 2 ? 1.0f : 0.0f;
    plane.d = mid;
    CBoundingBox backBox = box;
    CBoundingBox frontBox = box;
    backBox.*maximum = mid;
    frontBox.*minimum = mid;

    CObjectList* backList = new CObjectList;
    CObjectList* frontList = new CObjectList;
    for (CObject* object : *objects) {
        const int side = object->classify(plane);
        if (side > 0) {
            frontList->push_back(object);
        } else if (side < 0) {
            backList->push_back(object);
        } else {
            backList->push_back(object);
            frontList->push_back(object);
        }
    }
    delete objects;

    CBSPNode* backNode = buildBSPTree(backList, backBox, maxNumObjInLeaf, maxTreeDepth - 1);
    CBSPNode* frontNode = buildBSPTree(frontList, frontBox, maxNumObjInLeaf, maxTreeDepth - 1);
    return new CBSPInternalNode(plane, backNode, frontNode, box);
}
