#include "bsp/buildBSPTree.h"

#include <memory>
#include <string>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"
#include "bsp/treeSettingNames.h"
#include "bsp/treeTooLarge.h"
#include "geometry/object.h"

namespace {

float CBoundingBox::*const axisMinimum[3] = {&CBoundingBox::xmin, &CBoundingBox::ymin, &CBoundingBox::zmin};
float CBoundingBox::*const axisMaximum[3] = {&CBoundingBox::xmax, &CBoundingBox::ymax, &CBoundingBox::zmax};

CBSPNode* makeLeaf(std::unique_ptr<CObjectList> objects, const CBoundingBox& box)
{
    std::unique_ptr<CBSPNode> leaf(new CBSPLeaf(objects.get(), box));
    objects.release();  // the leaf's now
    if (numLeafs > maxTreeLeaves)
        throw CTreeTooLarge("BSP tree too large: more than " + std::to_string(maxTreeLeaves) + " leaves; lower " +
                            treeSettingNames.depth + " or raise " + treeSettingNames.leafSize);
    if (numObjInLeafs > maxTreeObjectRefs)
        throw CTreeTooLarge("BSP tree too large: more than " + std::to_string(maxTreeObjectRefs) +
                            " objects in its leaves; lower " + treeSettingNames.depth + " or " +
                            treeSettingNames.sceneSize + ", or raise " + treeSettingNames.leafSize);
    return leaf.release();
}

}  // namespace

// Every list and node is owned by a unique_ptr until it has a parent, so that
// a budget or allocation failure anywhere below frees what was built.
CBSPNode* buildBSPTree(CObjectList* objectList, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth)
{
    std::unique_ptr<CObjectList> objects(objectList);
    const int n = int(objects->size());
    if (!(n > maxNumObjInLeaf && maxTreeDepth > 0))
        return makeLeaf(std::move(objects), box);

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

    std::unique_ptr<CObjectList> backList(new CObjectList);
    std::unique_ptr<CObjectList> frontList(new CObjectList);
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
    objects.reset();

    std::unique_ptr<CBSPNode> backNode(buildBSPTree(backList.release(), backBox, maxNumObjInLeaf, maxTreeDepth - 1));
    std::unique_ptr<CBSPNode> frontNode(
        buildBSPTree(frontList.release(), frontBox, maxNumObjInLeaf, maxTreeDepth - 1));
    CBSPNode* node = new CBSPInternalNode(plane, backNode.get(), frontNode.get(), box);
    backNode.release();
    frontNode.release();
    return node;
}
