#include "display/rowHandOut.h"

#include <algorithm>

namespace {

// Each worker's share of what is left is cut into this many ranges. Rows
// differ in cost (some cross many panels, some open floor), so a range may
// take far longer than its length says: with eight per share, the last long
// range still ends about when the others run dry.
constexpr int rangesPerShare = 8;
constexpr int smallestRange = 2;

}  // namespace

CRowHandOut::CRowHandOut(int bandFirstRow, int bandEndRow, int workers)
    : nextRow(bandFirstRow), endRow(std::max(bandFirstRow, bandEndRow)), shares(std::max(workers, 1) * rangesPerShare)
{
}

CRowRange CRowHandOut::next()
{
    int first = nextRow.load(std::memory_order_relaxed);
    while (first < endRow) {
        const int size = std::max(smallestRange, (endRow - first) / shares);
        // At least two rows long, so rounding the end down to an even row keeps the range non-empty.
        const int end = size >= endRow - first ? endRow : (first + size) & ~1;
        if (nextRow.compare_exchange_weak(first, end, std::memory_order_relaxed))
            return {first, end};
    }
    return {endRow, endRow};
}

void CRowHandOut::stop() { nextRow.store(endRow, std::memory_order_relaxed); }
