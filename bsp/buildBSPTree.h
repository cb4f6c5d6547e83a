#pragma once

#include "bsp/bspNode.h"
#include "bsp/objectList.h"
#include "bsp/splitRule.h"
#include "geometry/boundingBox.h"

// Builds the subtree over objects (which it takes over) in box: a node holding
// more than maxNumObjInLeaf objects is cut at the midpoint of its longest axis
// while depth budget remains. Throws CTreeTooLarge past the tree's budget, and
// std::bad_alloc, having freed whatever it built.
CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth);

// The same with the plane of each split chosen by rule; the midpoint rule
// builds the tree above.
CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth,
                       const CSplitRule& rule);
