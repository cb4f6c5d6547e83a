/*
 * Makes repeatable pseudo-random lines into a box, and tests lines against boxes. The constructor
 * works out the sides and face areas once; line() only reads them and derives its numbers from the
 * seed and the index, so calls may come in any order.
 */
#include "bsp/uniformLines.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The n-th number of the SplitMix64 sequence from seed (n from 1), as a
// double in [0, 1).
double splitMix(std::uint64_t seed, std::uint64_t n)
{
    // The state after n steps is the seed plus n increments, modulo 2^64, so the n-th number needs
    // none before it.
    std::uint64_t z = seed + n * 0x9e3779b97f4a7c15ULL;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    z = z ^ (z >> 31);
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

}  // namespace

CUniformLines::CUniformLines(const CBoundingBox& box, long long count, std::uint64_t lineSeed)
    : lineCount(count), seed(lineSeed)
{
    const double high[3] = {box.xmax, box.ymax, box.zmax};
    low[0] = box.xmin;
    low[1] = box.ymin;
    low[2] = box.zmin;
    // An inverted side becomes 0, which keeps the face areas from going negative.
    for (int a = 0; a < 3; ++a)
        side[a] = std::max(0.0, high[a] - low[a]);
    faceArea[0] = side[1] * side[2];
    faceArea[1] = side[0] * side[2];
    faceArea[2] = side[0] * side[1];
}

CBoxLine CUniformLines::line(long long index) const
{
    const std::uint64_t first = std::uint64_t(index) * 6;
    auto draw = [&](int k) { return splitMix(seed, first + std::uint64_t(k)); };
    // The face: its axis by area, then the low or the high side.
    double pick = draw(1) * (faceArea[0] + faceArea[1] + faceArea[2]);
    int axis = 0;
    // With areas 2, 3 and 1, a draw of 0.5 gives pick = 3; taking off 2 leaves 1, below 3, so axis
    // 1 is chosen. The bound on axis stops rounding from running past the last face.
    while (axis < 2 && pick >= faceArea[axis])
        pick -= faceArea[axis++];
    const bool high = draw(2) < 0.5;
    const int u = (axis + 1) % 3, v = (axis + 2) % 3;
    CBoxLine line;
    line.origin[axis] = high ? low[axis] + side[axis] : low[axis];
    line.origin[u] = low[u] + draw(3) * side[u];
    line.origin[v] = low[v] + draw(4) * side[v];
    // Cosine-weighted about the inward normal.
    const double r = std::sqrt(draw(5));
    const double phi = 2.0 * M_PI * draw(6);
    // The sign turns the line inward from the chosen side; the squares sum to (1 - r²) + r² = 1.
    line.direction[axis] = (high ? -1.0 : 1.0) * std::sqrt(1.0 - r * r);
    line.direction[u] = r * std::cos(phi);
    line.direction[v] = r * std::sin(phi);
    return line;
}

bool lineMeetsBox(const CBoxLine& line, const CBoundingBox& box)
{
    const double low[3] = {box.xmin, box.ymin, box.zmin};
    const double high[3] = {box.xmax, box.ymax, box.zmax};
    // Starting t0 at 0 rules out crossings behind the origin.
    double t0 = 0.0, t1 = 1e30;
    for (int a = 0; a < 3; ++a) {
        const double o = line.origin[a], d = line.direction[a];
        // A line parallel to the slab has no crossing to divide for: it stays inside or outside
        // throughout.
        if (d == 0.0) {
            if (o < low[a] || o > high[a])
                return false;
            continue;
        }
        double near = (low[a] - o) / d;
        double far = (high[a] - o) / d;
        if (near > far)
            std::swap(near, far);
        t0 = std::max(t0, near);
        t1 = std::min(t1, far);
        if (t0 > t1)
            return false;
    }
    return true;
}
