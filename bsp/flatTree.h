#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "bsp/largeArray.h"

// One node of a tree laid out flat, the root first and each node's back
// subtree right after it. An internal node has its split plane and the
// index of its front child (its back child is the next node); a leaf lists
// objectCount objects from leafObjects[firstObject].
struct CFlatTreeNode {
    float nx, ny, nz, d;
    std::int32_t front;
    std::int32_t firstObject;
    std::int32_t objectCount;  // negative for an internal node
};

// A tree in that layout, its leaves listing objects by their places in the
// list the tree was built over.
struct CFlatTree {
    CLargeArray<CFlatTreeNode> nodes;
    CLargeArray<std::int32_t> leafObjects;
    int depth = 0;  // of the deepest leaf, the root being 0
    bool ownSide = false;  // its planes list objects by their own side (as CBSPNode::ownSide)
};

// The share of a flat tree that one thread of a build writes, in the flat
// order: its nodes, linked by their places here, and its leaves' lists. The
// parts other threads built below it are spliced in before the node at
// their place; a link to one is -1 less its splice's number.
struct CFlatTreePart {
    struct CSplice {
        std::size_t at;            // before nodes[at]
        std::size_t referencesAt;  // and before references[referencesAt]
        std::unique_ptr<CFlatTreePart> part;
    };

    std::vector<CFlatTreeNode> nodes;
    std::vector<std::int32_t> references;
    std::vector<CSplice> splices;  // by place
    int deepest = 0;               // leaf depth in the whole tree
};

// The parts under root laid out as one tree, written on up to `threads`
// threads, each part freed once it is written. Throws std::bad_alloc.
CFlatTree assembleFlatTree(std::unique_ptr<CFlatTreePart> root, int threads);
