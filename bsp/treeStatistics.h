#pragma once

#include <cstddef>
#include <vector>

#include "bsp/cellWalk.h"
#include "bsp/splitRule.h"

// A built tree's shape, memory and expected cost.
struct CTreeStatistics {
    long long nodes = 0;  // internal nodes and leaves
    long long leaves = 0;
    long long emptyLeaves = 0;
    int deepestLeaf = 0;      // splits above it
    long long references = 0;  // list entries over all leaves
    int fewestObjects = 0;     // in one leaf
    double medianObjects = 0.0;
    int mostObjects = 0;
    // Leaves by size: bin 0 the empty ones, bin 1 one object, bin k > 1 those
    // of 2^(k-2) + 1 to 2^(k-1) objects (see leafSizeBin).
    std::vector<long long> leafSizes;
    std::size_t memoryBytes = 0;  // the pointer tree's nodes, lists and their entries as allocated
    // Per ray through the root box, for rays spread evenly over all lines that
    // meet it, each followed through the whole box (no stop at a hit): the
    // internal nodes and leaves it passes, the objects it tests, and what the
    // heuristic's costs make of that.
    double predictedTraversals = 0.0;
    double predictedLeafVisits = 0.0;
    double predictedTests = 0.0;
    double predictedCost = 0.0;
};

// The histogram bin of a leaf of `objects` objects, and the sizes bin k covers.
int leafSizeBin(int objects);
int leafSizeBinFirst(int bin);
int leafSizeBinLast(int bin);

// Walks a tree's cells once; costs weigh the predicted cost. A tree in
// either form gives the same figures.
CTreeStatistics treeStatistics(const CCellWalk& cells, const CSahCosts& costs);
