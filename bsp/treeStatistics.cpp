#include "bsp/treeStatistics.h"

#include <algorithm>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/sahSplit.h"

int leafSizeBin(int objects)
{
    if (objects <= 1)
        return objects < 1 ? 0 : 1;
    int bin = 2;
    for (long long last = 2; last < objects; last *= 2)
        ++bin;
    return bin;
}

int leafSizeBinFirst(int bin) { return bin <= 1 ? bin : (1 << (bin - 2)) + 1; }

int leafSizeBinLast(int bin) { return bin <= 1 ? bin : 1 << (bin - 1); }

namespace {

// Counts each node into the statistics as the walk meets it; the leaves'
// sizes are kept for the median.
class CStatisticsVisitor : public CCellVisitor {
public:
    explicit CStatisticsVisitor(CTreeStatistics& statistics) : statistics(statistics) {}

    void internalCell(const CBoundingBox& box, int depth) override
    {
        meetRoot(box, depth);
        ++statistics.nodes;
        statistics.memoryBytes += sizeof(CBSPInternalNode);
        statistics.predictedTraversals += share(box);
    }

    void leafCell(const CBoundingBox& box, int depth, int objects, std::size_t listCapacity) override
    {
        meetRoot(box, depth);
        ++statistics.nodes;
        sizes.push_back(objects);
        statistics.emptyLeaves += objects == 0;
        statistics.deepestLeaf = std::max(statistics.deepestLeaf, depth);
        statistics.references += objects;
        const std::size_t bin = std::size_t(leafSizeBin(objects));
        if (statistics.leafSizes.size() <= bin)
            statistics.leafSizes.resize(bin + 1, 0);
        ++statistics.leafSizes[bin];
        statistics.memoryBytes += sizeof(CBSPLeaf) + sizeof(CObjectList) + listCapacity * sizeof(CObject*);
        const double p = share(box);
        statistics.predictedLeafVisits += p;
        statistics.predictedTests += p * double(objects);
    }

    std::vector<int> sizes;

private:
    // The root's cell is the first the walk meets.
    void meetRoot(const CBoundingBox& box, int depth)
    {
        if (depth == 0)
            rootArea = surfaceArea(box);
    }

    // The chance that a line meeting the root box meets a convex cell inside
    // it is the ratio of their surface areas; summed over cells, the expected
    // count.
    double share(const CBoundingBox& box) const { return rootArea > 0.0 ? surfaceArea(box) / rootArea : 1.0; }

    CTreeStatistics& statistics;
    double rootArea = 0.0;
};

}  // namespace

CTreeStatistics treeStatistics(const CCellWalk& cells, const CSahCosts& costs)
{
    CTreeStatistics statistics;
    CStatisticsVisitor visitor(statistics);
    cells(visitor);

    std::vector<int>& sizes = visitor.sizes;
    statistics.leaves = (long long)sizes.size();
    if (!sizes.empty()) {
        std::sort(sizes.begin(), sizes.end());
        const std::size_t half = sizes.size() / 2;
        statistics.fewestObjects = sizes.front();
        statistics.mostObjects = sizes.back();
        statistics.medianObjects =
            sizes.size() % 2 == 1 ? double(sizes[half]) : 0.5 * (double(sizes[half - 1]) + double(sizes[half]));
    }
    statistics.predictedCost =
        costs.traversal * statistics.predictedTraversals + costs.intersection * statistics.predictedTests;
    return statistics;
}
