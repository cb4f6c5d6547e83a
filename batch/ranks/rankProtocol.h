#pragma once

#include <array>
#include <string>
#include <vector>

#include "batch/options/treeSetting.h"
#include "display/offscreenRenderer.h"

// The messages between the coordinating rank 0 and the other ranks, each
// encoded and decoded by one pair of functions. Numbers travel as arrays of
// long long and pixels as bytes, so that MPI converts them between nodes
// where it needs to; decoding trusts the sender's counts no further than the
// message's length.
namespace rankProtocol {

constexpr int coordinator = 0;

enum class CTag : int {
    build = 1,       // 0 -> rank: build this setting's tree (count, leaf, depth, scene, split rule, how chosen)
    built = 2,       // rank -> 0: the tree is ready
    band = 3,        // 0 -> rank: trace these rows
    bandDone = 4,    // rank -> 0: a traced band's rows, threads and counters, by kind of ray too
    bandPixels = 5,  // rank -> 0 after bandDone: the band's RGB bytes, top row first
    bandCounts = 6,  // rank -> 0 after the pixels, when counting: leaf visits, then tests, per pixel
    failed = 7,      // rank -> 0: why a tree or band failed, in place of built or bandDone
    stop = 8,        // 0 -> rank: finish with this exit status
    stopped = 9,     // rank -> 0: nothing more comes from this rank
};

// The tag as MPI takes it, and back.
constexpr int mpiTag(CTag tag) { return static_cast<int>(tag); }
constexpr CTag tagOf(int mpiTag) { return static_cast<CTag>(mpiTag); }

// What rank 0 sends: one array of numbers, never longer than an COrder.
constexpr int orderLength = 6;
using COrder = std::array<long long, orderLength>;

COrder encodeBuild(const CTreeSetting& setting);
CTreeSetting decodeBuild(const COrder& order);

// A band of a width x height frame, and whether to count each pixel's cost.
struct CBandOrder {
    CBand band;
    CPixelCounting counting = CPixelCounting::off;
};
COrder encodeBand(const CBandOrder& order);
CBandOrder decodeBand(const COrder& order, int width, int height);

COrder encodeStop(int exitStatus);
int decodeStop(const COrder& order);

// built and stopped carry one number that says nothing more.
using CFlag = std::array<long long, 1>;
constexpr CFlag flag{1};

// bandDone: the band's rows, the threads that traced it, its four counters,
// and each kind of ray's counts (rays, in the box, leaf visits, tests, tests
// that found a hit), camera first.
constexpr int rayKindNumbers = 5;
constexpr int bandDoneLength = 7 + rayKindCount * rayKindNumbers;
using CBandDone = std::array<long long, bandDoneLength>;
CBandDone encodeBandDone(const CRendering& band);
// A rendering of the band's size with those numbers, and room for its pixels
// (and counts when counting), which the next messages fill.
CRendering decodeBandDone(const CBandDone& done, int width, int height, CPixelCounting counting);

// failed: the text with its terminating NUL.
std::vector<char> encodeFailure(const std::string& text);
std::string decodeFailure(const std::vector<char>& bytes);

}  // namespace rankProtocol
