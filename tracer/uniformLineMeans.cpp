/*
 * Follows each line twice, once through the whole box by the cell walk and once as a ray through
 * the tracer, and averages both costs per line. The lines are cut into contiguous shares, one per
 * worker, and each share adds only to its own slot of sums. The slots are added up after every
 * thread has joined, and division comes last.
 */
#include "tracer/uniformLineMeans.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "bsp/bspLeaf.h"
#include "tracer/rayTracer.h"

// Exact comparison of the doubles works because equal totals divided by the same count give
// identical results.
bool CUniformLineMeans::operator==(const CUniformLineMeans& other) const
{
    return lines == other.lines && linesHitting == other.linesHitting &&
           wholeBoxTraversals == other.wholeBoxTraversals && wholeBoxLeafVisits == other.wholeBoxLeafVisits &&
           wholeBoxTests == other.wholeBoxTests && firstHitLeafVisits == other.firstHitLeafVisits &&
           firstHitTests == other.firstHitTests;
}

namespace {

// One thread's share of the lines, summed.
struct CLineSums {
    CLineCells wholeBox;
    long long hitting = 0;
    long long leafVisits = 0;
    long long tests = 0;
};

void followLines(CRayTracer& tracer, const CWholeBoxWalk& walk, const CUniformLines& lines, long long first,
                 long long end, CLineSums& sums)
{
    CHitList hits;
    for (long long k = first; k < end; ++k) {
        const CBoxLine line = lines.line(k);
        sums.wholeBox += walk.follow(line);
        CRay ray(CVec3df(float(line.origin[0]), float(line.origin[1]), float(line.origin[2])),
                 CVec3df(float(line.direction[0]), float(line.direction[1]), float(line.direction[2])));
        // Read around intersect alone, so the differences are this ray's cost whatever the thread
        // counted earlier.
        const CTraversalCounts before = traversalCounts();
        tracer.intersect(ray, hits);
        const CTraversalCounts after = traversalCounts();
        sums.leafVisits += after.leafsVisited - before.leafsVisited;
        sums.tests += after.intersectionTests - before.intersectionTests;
        sums.hitting += hits.count > 0 ? 1 : 0;
    }
}

}  // namespace

CUniformLineMeans uniformLineMeans(CRayTracer& tracer, const CUniformLines& lines, int threads)
{
    CUniformLineMeans means;
    const long long count = lines.size();
    // Returning here also keeps the divisions by count below from dividing by zero.
    if (count <= 0)
        return means;
    const CWholeBoxWalk walk(pointerTreeCells(tracer.root));
    // At least one worker even when threads is zero or negative, and never more than lines, so no
    // share is empty.
    const int workers = int(std::max(1LL, std::min<long long>(threads, count)));
    std::vector<CLineSums> sums(static_cast<std::size_t>(workers));
    auto share = [&](int w) {
        // Each share ends where the next begins: 10 lines over 3 workers give 0 to 3, 3 to 6 and 6
        // to 10.
        followLines(tracer, walk, lines, count * w / workers, count * (w + 1) / workers, sums[std::size_t(w)]);
    };
    // The calling thread follows the first share, and any whose thread could
    // not be started; its counters are put back as they were.
    std::vector<std::thread> running;
    std::vector<int> here{0};
    for (int w = 1; w < workers; ++w) {
        try {
            running.emplace_back(share, w);
        } catch (const std::system_error&) {
            here.push_back(w);
        }
    }
    const CTraversalCounts before = traversalCounts();
    for (const int w : here)
        share(w);
    const CTraversalCounts after = traversalCounts();
    // Adds the negative of what the shares here counted: 100 leaves before and 130 after add -30.
    addTraversalCounts({before.leafsVisited - after.leafsVisited, before.intersectionTests - after.intersectionTests,
                        before.hitTests - after.hitTests});
    // The threads use sums, walk and share by reference, so they must finish before the sums are
    // read or these locals go.
    for (std::thread& thread : running)
        thread.join();

    CLineSums total;
    for (const CLineSums& s : sums) {
        total.wholeBox += s.wholeBox;
        total.hitting += s.hitting;
        total.leafVisits += s.leafVisits;
        total.tests += s.tests;
    }
    const double n = double(count);
    means.lines = count;
    means.linesHitting = total.hitting;
    means.wholeBoxTraversals = double(total.wholeBox.traversals) / n;
    means.wholeBoxLeafVisits = double(total.wholeBox.leafVisits) / n;
    means.wholeBoxTests = double(total.wholeBox.tests) / n;
    means.firstHitLeafVisits = double(total.leafVisits) / n;
    means.firstHitTests = double(total.tests) / n;
    return means;
}
