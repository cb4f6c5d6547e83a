#include "bsp/buildBSPTree.h"

#include "app/displayMessage.h"
#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"
#include "geometry/object.h"

namespace {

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

    const int axis = box.longestAxis();
    CPlane plane;
    CBoundingBox backBox = box;
    CBoundingBox frontBox = box;
    switch (axis) {
    case 0: {
        const float mid = (box.xmin + box.xmax) * 0.5f;
        plane.nx = 1.0f, plane.ny = 0.0f, plane.nz = 0.0f, plane.d = mid;
        backBox.xmax = mid;
        frontBox.xmin = mid;
        break;
    }
    case 1: {
        const float mid = (box.ymin + box.ymax) * 0.5f;
        plane.nx = 0.0f, plane.ny = 1.0f, plane.nz = 0.0f, plane.d = mid;
        backBox.ymax = mid;
        frontBox.ymin = mid;
        break;
    }
    default: {
        const float mid = (box.zmin + box.zmax) * 0.5f;
        plane.nx = 0.0f, plane.ny = 0.0f, plane.nz = 1.0f, plane.d = mid;
        backBox.zmax = mid;
        frontBox.zmin = mid;
        break;
    }
    }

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
