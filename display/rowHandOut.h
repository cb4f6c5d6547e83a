#pragma once

#include <atomic>

// Rows [firstRow, endRow) of a band, or none when empty.
struct CRowRange {
    int firstRow = 0;
    int endRow = 0;

    bool empty() const { return endRow <= firstRow; }
};

// Hands a band's rows out to workers that ask for them from several threads
// at once, each row exactly once, in order from the band's first row. A range
// is a share of the rows not yet handed out (large while much is left, small
// at the end, so that the workers finish together) of at least two rows, and
// ends on an even row unless it ends the band: every range but perhaps the
// first starts on an even row and, but perhaps the last, has an even number
// of rows, so that a row tracer can pair rows.
class CRowHandOut {
public:
    CRowHandOut(int firstRow, int endRow, int workers);

    // The next range, empty once every row has been handed out.
    CRowRange next();

    // Hands out nothing more: for a worker that failed, to stop the others.
    void stop();

private:
    std::atomic<int> nextRow;
    const int endRow;
    const int shares;  // a range is at most 1/shares of the rows left
};
