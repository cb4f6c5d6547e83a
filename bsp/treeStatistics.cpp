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

// The chance that a line meeting the root box meets a convex cell inside it
// is the ratio of their surface areas; summed over cells, the expected count.
CTreeStatistics treeStatistics(const CBSPNode* root, const CSahCosts& costs)
{
    CTreeStatistics statistics;
    if (root == nullptr)
        return statistics;
    const double rootArea = surfaceArea(root->box);
    const auto share = [rootArea](const CBoundingBox& box) {
        return rootArea > 0.0 ? surfaceArea(box) / rootArea : 1.0;
    };

    std::vector<int> sizes;
    struct CPending {
        const CBSPNode* node;
        int depth;
    };
    // A stack of its own: a tree may be far deeper than the call stack likes.
    std::vector<CPending> pending{{root, 0}};
    while (!pending.empty()) {
        const CPending item = pending.back();
        pending.pop_back();
        ++statistics.nodes;
        if (const auto* leaf = dynamic_cast<const CBSPLeaf*>(item.node)) {
            const int objects = int(leaf->objects->size());
            sizes.push_back(objects);
            statistics.emptyLeaves += objects == 0;
            statistics.deepestLeaf = std::max(statistics.deepestLeaf, item.depth);
            statistics.references += objects;
            const std::size_t bin = std::size_t(leafSizeBin(objects));
            if (statistics.leafSizes.size() <= bin)
                statistics.leafSizes.resize(bin + 1, 0);
            ++statistics.leafSizes[bin];
            statistics.memoryBytes +=
                sizeof(CBSPLeaf) + sizeof(CObjectList) + leaf->objects->capacity() * sizeof(CObject*);
            const double p = share(leaf->box);
            statistics.predictedLeafVisits += p;
            statistics.predictedTests += p * double(objects);
        } else if (const auto* internal = dynamic_cast<const CBSPInternalNode*>(item.node)) {
            statistics.memoryBytes += sizeof(CBSPInternalNode);
            statistics.predictedTraversals += share(internal->box);
            pending.push_back({internal->front, item.depth + 1});
            pending.push_back({internal->back, item.depth + 1});
        }
    }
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
