#pragma once

#include <cstdint>

#include "geometry/boundingBox.h"

// A line that meets a box: a point on the box's surface and a unit direction
// into it, in double precision.
struct CBoxLine {
    double origin[3];
    double direction[3];
};

// The seed of the lines the batch tool follows through each tree's root box.
constexpr std::uint64_t uniformLineSeed = 1;

// A fixed set of lines spread evenly over all lines that meet a box (the
// measure under which a convex cell inside it is met with the chance of its
// share of the box's surface area): line k takes the six numbers 6k + 1 to
// 6k + 6 of the SplitMix64 sequence from seed, each as its top 53 bits over
// 2^53, for the face (its axis by area, then its low or high side), the
// point on the face, and a direction weighted by the cosine to the face's
// inward normal (r = sqrt(u), phi = 2 pi v). Any line of the set is made on
// its own, so that threads may share them in any way.
class CUniformLines {
public:
    CUniformLines(const CBoundingBox& box, long long count, std::uint64_t seed = uniformLineSeed);

    long long size() const { return lineCount; }
    CBoxLine line(long long index) const;

private:
    double low[3];
    double side[3];
    double faceArea[3];
    long long lineCount;
    std::uint64_t seed;
};

// Whether the line meets the closed box at some point ahead of its origin or
// at it, by slabs in double precision.
bool lineMeetsBox(const CBoxLine& line, const CBoundingBox& box);
