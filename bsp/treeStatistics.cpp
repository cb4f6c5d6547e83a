#include "bsp/treeStatistics.h"

#include <algorithm>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/sahSplit.h"
#include "bsp/treeWalk.h"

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
class CStatisticsVisitor : public CTreeVisitor {
public:
    CStatisticsVisitor(CTreeStatistics& statistics, const CBoundingBox& rootBox)
        : statistics(statistics), rootArea(surfaceArea(rootBox))
    {
    }

    bool internalNode(const CBSPInternalNode& node, int) override
    {
        ++statistics.nodes;
        statistics.memoryBytes += sizeof(CBSPInternalNode);
        statistics.predictedTraversals += share(node.box);
        return true;
    }

    void leaf(const CBSPLeaf& leaf, int depth) override
    {
        ++statistics.nodes;
        const int objects = int(leaf.objects->size());
        sizes.push_back(objects);
        statistics.emptyLeaves += objects == 0;
        statistics.deepestLeaf = std::max(statistics.deepestLeaf, depth);
        statistics.references += objects;
        const std::size_t bin = std::size_t(leafSizeBin(objects));
        if (statistics.leafSizes.size() <= bin)
            statistics.leafSizes.resize(bin + 1, 0);
        ++statistics.leafSizes[bin];
        statistics.memoryBytes += sizeof(CBSPLeaf) + sizeof(CObjectList) + leaf.objects->capacity() * sizeof(CObject*);
        const double p = share(leaf.box);
        statistics.predictedLeafVisits += p;
        statistics.predictedTests += p * double(objects);
    }

    std::vector<int> sizes;

private:
    // The chance that a line meeting the root box meets a convex cell inside
    // it is the ratio of their surface areas; summed over cells, the expected
    // count.
    double share(const CBoundingBox& box) const { return rootArea > 0.0 ? surfaceArea(box) / rootArea : 1.0; }

    CTreeStatistics& statistics;
    const double rootArea;
};

}  // namespace

CTreeStatistics treeStatistics(const CBSPNode* root, const CSahCosts& costs)
{
    CTreeStatistics statistics;
    if (root == nullptr)
        return statistics;
    CStatisticsVisitor visitor(statistics, root->box);
    walkTree(root, visitor);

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
