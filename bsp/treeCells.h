#pragma once

#include <vector>

#include "bsp/cellWalk.h"
#include "geometry/boundingBox.h"

// One leaf of a tree as a picture of the tree needs it: its cell and how many
// objects it lists.
struct CTreeCell {
    CBoundingBox box;
    int objects = 0;
};

// Every leaf among a tree's cells, back before front, as traversal order
// meets them when it takes the back child first.
std::vector<CTreeCell> treeCells(const CCellWalk& cells);
