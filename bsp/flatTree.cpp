#include "bsp/flatTree.h"

#include <algorithm>

#include "bsp/parallelTasks.h"

namespace {

// A part with where it lands in the whole tree.
struct CPlacedPart {
    explicit CPlacedPart(CFlatTreePart* placed) : part(placed) {}

    CFlatTreePart* part;
    std::int64_t nodes = 0;  // in the part and all spliced below it
    std::int64_t references = 0;
    std::int64_t firstNode = 0;
    std::int64_t firstReference = 0;
    // Per splice: the nodes and references of the splices up to it.
    std::vector<std::int64_t> splicedNodes, splicedReferences;
    std::vector<std::size_t> children;  // the spliced parts' places in the list of parts
};

// Where one part's nodes and references land.
class CPartPlaces {
public:
    explicit CPartPlaces(const CPlacedPart& placed) : p(placed) {}

    // How many splices lie before the part's node `local`.
    std::size_t splicesBefore(std::size_t local) const
    {
        const auto& splices = p.part->splices;
        return std::size_t(std::upper_bound(splices.begin(), splices.end(), local,
                                            [](std::size_t at, const CFlatTreePart::CSplice& s) { return at < s.at; }) -
                           splices.begin());
    }
    std::int64_t node(std::size_t local, std::size_t splices) const
    {
        return p.firstNode + std::int64_t(local) + (splices == 0 ? 0 : p.splicedNodes[splices - 1]);
    }
    std::int64_t reference(std::size_t local, std::size_t splices) const
    {
        return p.firstReference + std::int64_t(local) + (splices == 0 ? 0 : p.splicedReferences[splices - 1]);
    }
    std::int32_t link(std::int32_t local) const
    {
        if (local >= 0)
            return std::int32_t(node(std::size_t(local), splicesBefore(std::size_t(local))));
        const std::size_t splice = std::size_t(-1 - local);
        // A splice lands after the part's nodes before it and the splices before it.
        return std::int32_t(node(p.part->splices[splice].at, splice));
    }

private:
    const CPlacedPart& p;
};

}  // namespace

CFlatTree assembleFlatTree(std::unique_ptr<CFlatTreePart> root, int threads)
{
    // Every part, each after the part it is spliced into.
    std::vector<CPlacedPart> parts;
    std::vector<std::unique_ptr<CFlatTreePart>> owned;
    owned.push_back(std::move(root));
    parts.emplace_back(owned.back().get());
    for (std::size_t i = 0; i < parts.size(); ++i)
        for (CFlatTreePart::CSplice& splice : parts[i].part->splices) {
            parts[i].children.push_back(parts.size());
            owned.push_back(std::move(splice.part));
            parts.emplace_back(owned.back().get());
        }
    // Sizes from the last part up, places from the first down.
    for (std::size_t i = parts.size(); i-- > 0;) {
        CPlacedPart& placed = parts[i];
        placed.nodes = std::int64_t(placed.part->nodes.size());
        placed.references = std::int64_t(placed.part->references.size());
        for (const std::size_t child : placed.children) {
            placed.nodes += parts[child].nodes;
            placed.references += parts[child].references;
            placed.splicedNodes.push_back(placed.nodes - std::int64_t(placed.part->nodes.size()));
            placed.splicedReferences.push_back(placed.references - std::int64_t(placed.part->references.size()));
        }
    }
    CFlatTree tree;
    for (CPlacedPart& placed : parts) {
        const CPartPlaces places(placed);
        for (std::size_t k = 0; k < placed.children.size(); ++k) {
            CPlacedPart& child = parts[placed.children[k]];
            const CFlatTreePart::CSplice& splice = placed.part->splices[k];
            child.firstNode = places.node(splice.at, k);
            child.firstReference = places.reference(splice.referencesAt, k);
        }
        tree.depth = std::max(tree.depth, placed.part->deepest);
    }
    tree.nodes.resize(std::size_t(parts.front().nodes));
    tree.leafObjects.resize(std::size_t(parts.front().references));

    runTasks(int(parts.size()), threads, [&](int i) {
        const CPlacedPart& placed = parts[std::size_t(i)];
        const CPartPlaces places(placed);
        CFlatTreePart& part = *owned[std::size_t(i)];
        std::size_t splices = 0;
        for (std::size_t j = 0; j < part.nodes.size(); ++j) {
            while (splices < part.splices.size() && part.splices[splices].at <= j)
                ++splices;
            CFlatTreeNode node = part.nodes[j];
            if (node.objectCount < 0) {
                node.front = places.link(node.front);
            } else {
                const std::int64_t first = places.reference(std::size_t(node.firstObject), splices);
                std::copy_n(part.references.begin() + node.firstObject, node.objectCount,
                            tree.leafObjects.begin() + first);
                node.firstObject = std::int32_t(first);
            }
            tree.nodes[std::size_t(places.node(j, splices))] = node;
        }
        part.nodes = {};
        part.references = {};
    });
    return tree;
}
