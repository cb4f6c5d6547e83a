/*
 * Copies a tree's cells into a flat array by recording one walk over them, then follows lines
 * through that array. The recorder rebuilds the parent links from the visiting order, and follow
 * descends from cell 0 through those links, counting what the line meets.
 */
#include "bsp/wholeBoxWalk.h"

namespace {

// Keeps the cells in the walk's order, each internal node's back and front
// subtree found as the walk meets them (back first).
class CCellRecorder : public CCellVisitor {
public:
    struct CRecorded {
        CBoundingBox box;
        int objects;
        int back = -1;
        int front = -1;
    };

    void internalCell(const CBoundingBox& box, int depth) override { add(box, depth, -1); }
    void leafCell(const CBoundingBox& box, int depth, int objects, std::size_t) override { add(box, depth, objects); }

    std::vector<CRecorded> cells;

private:
    // Relies on a parent being visited before its subtrees, and on the whole back subtree coming
    // before the front one. With an internal root 0 and two leaves, leaf 1 becomes the root's back
    // and leaf 2 its front, after which the root takes no more cells.
    void add(const CBoundingBox& box, int depth, int objects)
    {
        const int index = int(cells.size());
        cells.push_back({box, objects});
        // The nearest internal node above whose subtrees are not both met is the parent.
        if (depth > 0) {
            while (!open.empty() && cells[std::size_t(open.back())].front >= 0)
                open.pop_back();
            if (!open.empty()) {
                CRecorded& parent = cells[std::size_t(open.back())];
                (parent.back < 0 ? parent.back : parent.front) = index;
            }
        }
        if (objects < 0)
            open.push_back(index);
    }

    std::vector<int> open;
};

}  // namespace

CWholeBoxWalk::CWholeBoxWalk(const CCellWalk& walk)
{
    CCellRecorder recorder;
    walk(recorder);
    cells.reserve(recorder.cells.size());
    for (const CCellRecorder::CRecorded& c : recorder.cells)
        cells.push_back({c.box, c.objects, c.back, c.front});
}

CLineCells CWholeBoxWalk::follow(const CBoxLine& line) const
{
    CLineCells met;
    if (cells.empty())
        return met;
    std::vector<int> pending{0};
    while (!pending.empty()) {
        const CCell& cell = cells[std::size_t(pending.back())];
        pending.pop_back();
        if (!lineMeetsBox(line, cell.box))
            continue;
        if (cell.objects >= 0) {
            ++met.leafVisits;
            met.tests += cell.objects;
            continue;
        }
        ++met.traversals;
        // Front goes on the stack first so that back is popped first; the totals are the same
        // either way.
        if (cell.front >= 0)
            pending.push_back(cell.front);
        if (cell.back >= 0)
            pending.push_back(cell.back);
    }
    return met;
}
