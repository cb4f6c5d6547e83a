#pragma once

#include <vector>

#include "bsp/cellWalk.h"
#include "bsp/uniformLines.h"

// What a line met of a tree, followed through the whole root box without
// stopping at a hit: the internal nodes and leaves whose cells it meets, and
// the objects those leaves list (an object listed in several leaves counts
// once per leaf). Averaged over lines spread evenly over the lines that meet
// the root box, these are what a tree's predicted figures estimate.
struct CLineCells {
    long long traversals = 0;
    long long leafVisits = 0;
    long long tests = 0;

    CLineCells& operator+=(const CLineCells& other)
    {
        traversals += other.traversals;
        leafVisits += other.leafVisits;
        tests += other.tests;
        return *this;
    }
};

// A tree's cells, kept for following lines through them: a line meets a
// cell only where it meets the cell's parent, so each line descends from the
// root into the cells it meets. Needs nothing of the tree once made; lines
// may be followed on several threads at once.
class CWholeBoxWalk {
public:
    explicit CWholeBoxWalk(const CCellWalk& cells);

    CLineCells follow(const CBoxLine& line) const;

private:
    struct CCell {
        CBoundingBox box;
        int objects;  // -1 for an internal node
        int back;     // the subtrees' first cells, for an internal node
        int front;
    };
    std::vector<CCell> cells;  // the root first
};
