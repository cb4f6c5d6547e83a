#pragma once

#include <mpi.h>

#include <algorithm>

// The messages between the coordinating rank 0 and the other ranks. Numbers
// travel as arrays of long long and pixels as bytes, so that MPI converts them
// between nodes where it needs to.
namespace rankProtocol {

constexpr int coordinator = 0;

enum Tag : int {
    build = 1,      // 0 -> rank: {fence, leaf, depth}; build this setting's tree
    built = 2,      // rank -> 0: {1}; the tree is ready
    band = 3,       // 0 -> rank: {firstRow, endRow, counting}; trace these rows
    bandDone = 4,   // rank -> 0: {firstRow, endRow, threads, shadeRays, shadowRays, tests, leafVisits}
    bandPixels = 5, // rank -> 0 after bandDone: the band's RGB bytes, top row first
    bandCounts = 6, // rank -> 0 after the pixels, when counting: leaf visits, then tests, per pixel
    failed = 7,     // rank -> 0: why a tree or band failed, in place of built or bandDone
    stop = 8,       // 0 -> rank: {exit status}; finish
    stopped = 9,    // rank -> 0: {1}; nothing more comes from this rank
};

constexpr int buildLength = 3;
constexpr int bandLength = 3;
constexpr int bandDoneLength = 7;
constexpr int stopLength = 1;
constexpr int longestOrder = std::max({buildLength, bandLength, stopLength});  // the longest message 0 sends

}  // namespace rankProtocol
