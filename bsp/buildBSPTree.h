#pragma once

#include <memory>

#include "bsp/bspNode.h"
#include "bsp/flatTree.h"
#include "bsp/objectExtents.h"
#include "bsp/objectList.h"
#include "bsp/treeBuild.h"
#include "geometry/boundingBox.h"

// Builds the subtree over objects (which it takes over) in box: a node holding
// more than build.maxNumObjInLeaf objects is cut where build.split chooses
// while depth budget remains (or kept a leaf when the rule says so), and each
// object is listed on the side or sides it reaches. Independent subtrees are built on up to build.threads threads, each
// with a deep stack; the nodes, the leaves' order and lists and the totals are
// the same for any number. Throws CTreeTooLarge, with the message of the budget
// that a build in back-before-front order passes first, and std::bad_alloc,
// having freed whatever it built. extents, when given, are the objects' own,
// read by the caller (otherwise the build reads them), freed once the nodes
// are made.
CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, const CTreeBuild& build, CTreeTotals& totals,
                       std::unique_ptr<const CObjectExtents> extents = nullptr);

// The tree over objects (which it takes over) in box under the midpoint rule,
// on the calling thread, with maxNumObjInLeaf and maxTreeDepth as above; adds
// its totals to numLeafs and numObjInLeafs. Fails as the form above does.
CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth);

// Adds a tree's totals to the process's, numLeafs and numObjInLeafs.
void addToBuildTotals(const CTreeTotals& totals);

// The same tree laid out flat, built without the pointer tree: the nodes in
// the order a walk meets them, back before front, each leaf listing its
// objects by their places in objects (which stay the caller's). Fails as
// buildBSPTree does.
CFlatTree buildFlatTree(const CObjectList& objects, const CBoundingBox& box, const CTreeBuild& build,
                        CTreeTotals& totals, std::unique_ptr<const CObjectExtents> extents = nullptr);

// The pointer tree and its flat layout, made in one build.
struct CBothTrees {
    std::unique_ptr<CBSPNode> root;
    CFlatTree flat;
};

// Both forms of the tree over objects (which stay the caller's), as
// buildBSPTree and buildFlatTree make them; fails as they do, freeing both.
CBothTrees buildBothTrees(const CObjectList& objects, const CBoundingBox& box, const CTreeBuild& build,
                          CTreeTotals& totals, std::unique_ptr<const CObjectExtents> extents = nullptr);
