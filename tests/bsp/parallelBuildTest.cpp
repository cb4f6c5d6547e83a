// The tree built on several threads is the serial one, bit for bit: the same
// nodes in the same places, the same planes and boxes, the same lists in the
// same order, the same totals; and a build that fails fails the same way.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "scenes/fence.h"
#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/buildBSPTree.h"
#include "bsp/treeTooLarge.h"
#include "bsp/treeWalk.h"
#include "geometry/object.h"
#include "failingAllocation.h"

namespace {

// One node as a walk meets it, the back subtree before the front one; floats
// by their bits.
struct CNodeRecord {
    bool leaf;
    std::vector<std::uint32_t> numbers;  // plane (internal nodes) and box
    CObjectList objects;

    bool operator==(const CNodeRecord& other) const
    {
        return leaf == other.leaf && numbers == other.numbers && objects == other.objects;
    }
};

void addBits(std::vector<std::uint32_t>& to, float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    to.push_back(bits);
}

CNodeRecord record(const CBSPNode& node, bool leaf)
{
    CNodeRecord r;
    r.leaf = leaf;
    for (float x : {node.box.xmin, node.box.xmax, node.box.ymin, node.box.ymax, node.box.zmin, node.box.zmax})
        addBits(r.numbers, x);
    return r;
}

std::vector<CNodeRecord> records(const CBSPNode* root)
{
    struct CRecorder : CTreeVisitor {
        bool internalNode(const CBSPInternalNode& node, int) override
        {
            out.push_back(record(node, false));
            for (float x : {node.plane.nx, node.plane.ny, node.plane.nz, node.plane.d})
                addBits(out.back().numbers, x);
            return true;
        }
        void leaf(const CBSPLeaf& leaf, int) override
        {
            out.push_back(record(leaf, true));
            out.back().objects = *leaf.objects;
        }
        std::vector<CNodeRecord> out;
    } recorder;
    walkTree(root, recorder);
    return std::move(recorder.out);
}

// A pointer tree laid out flat by hand: each node followed by its back
// subtree, then its front one; each leaf's objects by their place in objects.
using CNumbers = std::unordered_map<const CObject*, std::int32_t>;

void layOut(const CBSPNode* node, const CNumbers& numbers, int depth, CFlatTree& flat)
{
    CFlatTreeNode out{};
    const std::size_t at = flat.nodes.size();
    flat.nodes.push_back(out);
    if (const auto* leaf = dynamic_cast<const CBSPLeaf*>(node)) {
        out.firstObject = std::int32_t(flat.leafObjects.size());
        out.objectCount = std::int32_t(leaf->objects->size());
        for (const CObject* object : *leaf->objects)
            flat.leafObjects.push_back(numbers.at(object));
        flat.depth = std::max(flat.depth, depth);
    } else {
        const auto& internal = static_cast<const CBSPInternalNode&>(*node);
        out.nx = internal.plane.nx;
        out.ny = internal.plane.ny;
        out.nz = internal.plane.nz;
        out.d = internal.plane.d;
        out.objectCount = -1;
        layOut(internal.back, numbers, depth + 1, flat);
        out.front = std::int32_t(flat.nodes.size());
        layOut(internal.front, numbers, depth + 1, flat);
    }
    flat.nodes[at] = out;
}

bool sameNodes(const CLargeArray<CFlatTreeNode>& a, const CLargeArray<CFlatTreeNode>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(CFlatTreeNode)) == 0);
}

// What one build came to: the tree's records and totals, or the failure; for
// the pointer tree, the tree laid out flat by hand too.
struct COutcome {
    std::vector<CNodeRecord> nodes;
    CFlatTree flat;
    CTreeTotals totals;
    std::string failure;
};

enum class CForm { pointers, flat, both };

struct CFence {
    CObject* head;
    explicit CFence(int panels) : head(buildFence(panels)) {}
    ~CFence() { freeFence(head); }

    // The build's allocation numbered failingAllocation fails (none when it is negative).
    COutcome build(CTreeBuild settings, int threads, long long failingAllocation = -1,
                   CForm form = CForm::pointers) const
    {
        settings.threads = threads;
        std::unique_ptr<CObjectList> objects(new CObjectList);
        CBoundingBox box;
        for (CObject* object = head; object != nullptr; object = object->next) {
            objects->push_back(object);
            box.merge(object->box);
        }
        CNumbers numbers;
        for (std::size_t i = 0; i < objects->size(); ++i)
            numbers[(*objects)[i]] = std::int32_t(i);
        COutcome outcome;
        try {
            failAllocation(failingAllocation);
            if (form == CForm::flat) {
                outcome.flat = buildFlatTree(*objects, box, settings, outcome.totals);
                failAllocation(-1);
            } else if (form == CForm::both) {
                CBothTrees trees = buildBothTrees(*objects, box, settings, outcome.totals);
                failAllocation(-1);
                outcome.nodes = records(trees.root.get());
                outcome.flat = std::move(trees.flat);
            } else {
                std::unique_ptr<CBSPNode> root(buildBSPTree(objects.release(), box, settings, outcome.totals));
                failAllocation(-1);
                outcome.nodes = records(root.get());
                layOut(root.get(), numbers, 0, outcome.flat);
            }
        } catch (const CTreeTooLarge& tooLarge) {
            failAllocation(-1);
            outcome.failure = tooLarge.what();
        } catch (const std::bad_alloc&) {
            failAllocation(-1);
            outcome.failure = "out of memory";
        }
        return outcome;
    }
};

TEST(ParallelBuildTest, EveryThreadCountBuildsTheSerialTree)
{
    const struct {
        const char* name;
        int panels, leaf, depth;
        int leafBudget = maxTreeLeaves, referenceBudget = maxTreeObjectRefs;
        // Each in turn the build's allocation that fails; -1 for none.
        std::vector<long long> failingAllocations = {-1};
        const char* failure = "";  // what the serial build says, checked too
    } cases[] = {
        {"default tree", 20000, 5, 20},
        {"large leaves", 30000, 40, 12},
        {"every node split", 9000, -1, 15},
        {"the floor in every leaf", 9000, 0, 17},
        {"deep", 6000, 5, 1000},
        {"one leaf", 10000, 5, 0},
        {"too few objects to share", 3000, 5, 20},
        {"past the leaf budget", 20000, 1, 30, 5000, maxTreeObjectRefs, {-1},
         "BSP tree too large: more than 5000 leaves; lower maxTreeDepth or raise maxNumObjInLeaf"},
        {"past the reference budget", 20000, 1, 30, maxTreeLeaves, 30000, {-1},
         "BSP tree too large: more than 30000 objects in its leaves; lower maxTreeDepth or numFenceElements, or "
         "raise maxNumObjInLeaf"},
        {"out of memory early", 20000, 5, 20, maxTreeLeaves, maxTreeObjectRefs, {3}, "out of memory"},
        {"out of memory late", 20000, 5, 20, maxTreeLeaves, maxTreeObjectRefs, {4000}, "out of memory"},
        // Nodes this large are classified and split in chunks on several threads.
        {"large nodes", 40000, 5, 20},
        {"large nodes past the leaf budget", 40000, 5, 20, 3000, maxTreeObjectRefs, {-1},
         "BSP tree too large: more than 3000 leaves; lower maxTreeDepth or raise maxNumObjInLeaf"},
        {"large nodes past the reference budget", 40000, 5, 20, maxTreeLeaves, 60000, {-1},
         "BSP tree too large: more than 60000 objects in its leaves; lower maxTreeDepth or numFenceElements, or "
         "raise maxNumObjInLeaf"},
        // Where the parallel builds split the root, and then its children, in
        // chunks (on 2 to 15 threads, the allocations before differing).
        {"out of memory in the root's chunks", 40000, 5, 20, maxTreeLeaves, maxTreeObjectRefs, {22, 26, 30},
         "out of memory"},
        {"out of memory in a large child's chunks", 70000, 5, 20, maxTreeLeaves, maxTreeObjectRefs, {46, 54},
         "out of memory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CFence fence(c.panels);
        CTreeBuild settings;
        settings.maxNumObjInLeaf = c.leaf;
        settings.maxTreeDepth = c.depth;
        settings.leafBudget = c.leafBudget;
        settings.referenceBudget = c.referenceBudget;
        for (const long long failing : c.failingAllocations) {
            SCOPED_TRACE(testing::Message() << "allocation " << failing << " failing");
            const COutcome serial = fence.build(settings, 1, failing);
            EXPECT_EQ(serial.failure, c.failure);
            for (int threads : {2, 3, 8, 15}) {
                SCOPED_TRACE(testing::Message() << threads << " threads");
                const COutcome parallel = fence.build(settings, threads, failing);
                EXPECT_EQ(parallel.failure, serial.failure);
                EXPECT_EQ(parallel.totals, serial.totals);
                EXPECT_TRUE(parallel.nodes == serial.nodes) << parallel.nodes.size() << " nodes against "
                                                            << serial.nodes.size();
            }
            // The flat tree built without the pointer tree is the pointer tree
            // laid out flat, and fails the same way; built together, both
            // trees are those built apart.
            for (const CForm form : {CForm::flat, CForm::both})
                for (int threads : {1, 3, 15}) {
                    SCOPED_TRACE(testing::Message() << (form == CForm::flat ? "flat, " : "both, ") << threads
                                                    << " threads");
                    const COutcome flat = fence.build(settings, threads, failing, form);
                    EXPECT_EQ(flat.failure, serial.failure);
                    EXPECT_EQ(flat.totals, serial.totals);
                    EXPECT_TRUE(sameNodes(flat.flat.nodes, serial.flat.nodes))
                        << flat.flat.nodes.size() << " nodes against " << serial.flat.nodes.size();
                    EXPECT_EQ(flat.flat.leafObjects, serial.flat.leafObjects);
                    EXPECT_EQ(flat.flat.depth, serial.flat.depth);
                    if (form == CForm::both) {
                        EXPECT_TRUE(flat.nodes == serial.nodes)
                            << flat.nodes.size() << " nodes against " << serial.nodes.size();
                    }
                }
        }
    }
}

// A tree that passes both budgets fails with the one a serial build passes
// first, whichever a thread meets first. The budgets are set around the leaf
// where the serial build would pass the leaf budget.
TEST(ParallelBuildTest, BothBudgetsPassedGiveTheSerialBuildsMessage)
{
    const CFence fence(20000);
    CTreeBuild settings;
    settings.maxNumObjInLeaf = 0;
    settings.maxTreeDepth = 16;
    const COutcome whole = fence.build(settings, 1);
    std::vector<long long> referencesBefore{0};  // before leaf i, in build order
    for (const CNodeRecord& node : whole.nodes)
        if (node.leaf)
            referencesBefore.push_back(referencesBefore.back() + (long long)node.objects.size());
    const std::string leaves = "BSP tree too large: more than ";
    for (double share : {0.1, 0.5, 0.9}) {
        const int leafBudget = int(share * whole.totals.leaves);
        // Leaf leafBudget (counted from 0) passes the leaf budget and, with
        // the references before it in the budget, the reference budget too
        // (every leaf lists the floor); with one reference less, the leaf
        // before it passed that already.
        const int beforePassingLeaf = int(referencesBefore[std::size_t(leafBudget)]);
        const struct {
            int referenceBudget;
            std::string message;
        } cases[] = {
            {beforePassingLeaf, leaves + std::to_string(leafBudget) + " leaves"},
            {beforePassingLeaf - 1, leaves + std::to_string(beforePassingLeaf - 1) + " objects"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << leafBudget << " leaves, " << c.referenceBudget << " references");
            settings.leafBudget = leafBudget;
            settings.referenceBudget = c.referenceBudget;
            for (int threads : {1, 4, 15}) {
                SCOPED_TRACE(testing::Message() << threads << " threads");
                EXPECT_EQ(fence.build(settings, threads).failure.substr(0, c.message.size()), c.message);
            }
        }
    }
}

}  // namespace
