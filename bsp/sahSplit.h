#pragma once

#include "bsp/objectList.h"
#include "bsp/splitRule.h"
#include "geometry/boundingBox.h"

// The box's surface area, in double precision; 0 for the empty box.
double surfaceArea(const CBoundingBox& box);

// The heuristic's cost of cutting box at position along axis with backObjects
// and frontObjects listed on the two sides: traversal + intersection times the
// area-weighted object counts, less the empty bonus when a side is empty. A
// node of no area costs only the traversal.
double sahSplitCost(const CSahCosts& costs, const CBoundingBox& box, int axis, float position, int backObjects,
                    int frontObjects);

// The heuristic's cost of keeping n objects in a leaf.
double sahLeafCost(const CSahCosts& costs, int n);

// The cheapest plane among the objects' box faces strictly inside box, with
// the side counts that building the node will give by ownSideOf.
struct CSahSplit {
    bool found = false;  // false when no face lies strictly inside box
    int axis = 0;
    float position = 0.0f;
    int backObjects = 0;
    int frontObjects = 0;
    double cost = 0.0;
};

// An exact sweep, O(n log n) per axis. Among equal costs the lower axis wins,
// then the lower position.
CSahSplit cheapestSahSplit(const CObjectList& objects, const CBoundingBox& box, const CSahCosts& costs);
