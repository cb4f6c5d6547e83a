#pragma once

#include <atomic>

#include "bsp/splitRule.h"
#include "bsp/treeLimits.h"
#include "bsp/treeSettingNames.h"

// How one tree is built: when a node is split and where, how large the tree
// may grow before the build gives up, what its messages call the numbers that
// steer it, and how many threads share the work.
struct CTreeBuild {
    int maxNumObjInLeaf = 5;  // a node with more objects is split while depth remains
    int maxTreeDepth = 20;    // treated as maxBuildDepth when larger
    int leafBudget = maxTreeLeaves;
    int referenceBudget = maxTreeObjectRefs;  // objects listed in the leaves, once per leaf
    CSplitRule split;  // the midpoint of the longest axis unless told otherwise
    CTreeSettingNames names;
    int threads = 1;  // the tree is the same for any number
    // When given, the leaves made so far are added to it as the budgets count
    // them (a few hundred at a time per thread), for a progress display.
    std::atomic<long long>* leavesMade = nullptr;
};

// What a build made: its leaves, and the sum of their list sizes (an object
// listed in several leaves counts once per leaf).
struct CTreeTotals {
    int leaves = 0;
    int objectRefs = 0;

    // objectRefs / leaves, as the build report prints it.
    float averageObjectsPerLeaf() const { return float(double(objectRefs) / double(leaves)); }

    bool operator==(const CTreeTotals& other) const
    {
        return leaves == other.leaves && objectRefs == other.objectRefs;
    }
};
