#include "bsp/buildBSPTree.h"

#include <memory>
#include <string>

#include "bsp/boxAxes.h"
#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"
#include "bsp/treeSettingNames.h"
#include "bsp/treeTooLarge.h"
#include "geometry/object.h"

namespace {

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

CBSPNode* buildBSPTree(CObjectList* objectList, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth)
{
    return buildBSPTree(objectList, box, maxNumObjInLeaf, maxTreeDepth, CSplitRule());
}

// Every list and node is owned by a unique_ptr until it has a parent, so that
// a budget or allocation failure anywhere below frees what was built.
CBSPNode* buildBSPTree(CObjectList* objectList, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth,
                       const CSplitRule& rule)
{
    std::unique_ptr<CObjectList> objects(objectList);
    const int n = int(objects->size());
    if (!(n > maxNumObjInLeaf && maxTreeDepth > 0))
        return makeLeaf(std::move(objects), box);
    const CSplitChoice choice = chooseSplit(rule, *objects, box);
    if (!choice.split)
        return makeLeaf(std::move(objects), box);

    // The plane's normal is the split axis's unit vector.
    const int axis = choice.axis;
    float CBoundingBox::*const minimum = boxAxisMinimum[axis];
    float CBoundingBox::*const maximum = boxAxisMaximum[axis];
    const float position = choice.position;
    CPlane plane;
    plane.nx = axis == 0 ? 1.0f : 0.0f;
    plane.ny = axis == 1 ? 1.0f : 0.0f;
    plane.nz = axis == 2 ? 1.0f : 0.0f;
    plane.d = position;
    CBoundingBox backBox = box;
    CBoundingBox frontBox = box;
    backBox.*maximum = position;
    frontBox.*minimum = position;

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

    std::unique_ptr<CBSPNode> backNode(
        buildBSPTree(backList.release(), backBox, maxNumObjInLeaf, maxTreeDepth - 1, rule));
    std::unique_ptr<CBSPNode> frontNode(
        buildBSPTree(frontList.release(), frontBox, maxNumObjInLeaf, maxTreeDepth - 1, rule));
    CBSPNode* node = new CBSPInternalNode(plane, backNode.get(), frontNode.get(), box);
    backNode.release();
    frontNode.release();
    return node;
}
