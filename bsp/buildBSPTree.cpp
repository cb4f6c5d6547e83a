#include "bsp/buildBSPTree.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <string>
#include <vector>

#include "bsp/boxAxes.h"
#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/deepStackThread.h"
#include "bsp/flatTree.h"
#include "bsp/objectExtents.h"
#include "bsp/parallelTasks.h"
#include "bsp/treeTooLarge.h"
#include "geometry/object.h"

namespace {

// A part with fewer objects than this is built by the thread that reaches it:
// below it, starting a thread costs more than the part.
constexpr std::size_t objectsWorthAThread = 4096;
// A node with at least twice as many objects as this is classified and split
// by several threads, in chunks of this many.
constexpr std::size_t objectsPerChunk = 16384;
// A node with at most this many objects is split without allocating its sides.
constexpr std::size_t smallNode = 256;
// Leaves a thread builds between reports to the build's running totals.
constexpr int leavesPerReport = 256;

// The objects of a node, each by its place in the build's list.
using CPlaces = CLargeArray<std::int32_t>;

enum class CBudget { none, leaves, references };

std::string budgetMessage(CBudget passed, const CTreeBuild& build)
{
    const CTreeSettingNames& names = build.names;
    if (passed == CBudget::leaves)
        return "BSP tree too large: more than " + std::to_string(build.leafBudget) + " leaves; lower " +
               names.depth + " or raise " + names.leafSize;
    return "BSP tree too large: more than " + std::to_string(build.referenceBudget) +
           " objects in its leaves; lower " + names.depth + " or " + names.sceneSize + ", or raise " + names.leafSize;
}

// Raised where a leaf passes a budget, and on the other threads once one has
// found the build failed.
struct CBuildStopped {};

// One thread's share of a build: the totals of what it built, and how much
// of that it has not yet reported to the build's running totals.
struct CShare {
    CTreeTotals totals;
    int unreportedLeaves = 0;
    long long unreportedReferences = 0;
};

// What the threads of one build share.
class CBuildJob {
public:
    CBuildJob(const CTreeBuild& settings, const CObjectList& all, const CObjectExtents& extents, int depth)
        : build(settings), objects(all), extents(extents), rootDepth(depth), helpersLeft(settings.threads - 1)
    {
    }

    // The running totals, with the calling thread's unreported part, against
    // the budgets: exactly the counts of a serial build so far while only one
    // thread builds.
    CBudget passedBudget(const CShare& share) const
    {
        if (leaves.load(std::memory_order_relaxed) + share.unreportedLeaves > build.leafBudget)
            return CBudget::leaves;
        if (references.load(std::memory_order_relaxed) + share.unreportedReferences > build.referenceBudget)
            return CBudget::references;
        return CBudget::none;
    }

    void report(CShare& share)
    {
        leaves.fetch_add(share.unreportedLeaves, std::memory_order_relaxed);
        if (build.leavesMade != nullptr)
            build.leavesMade->fetch_add(share.unreportedLeaves, std::memory_order_relaxed);
        references.fetch_add(share.unreportedReferences, std::memory_order_relaxed);
        share.unreportedLeaves = 0;
        share.unreportedReferences = 0;
    }

    void stop(CBudget passed)
    {
        CBudget none = CBudget::none;
        if (passed != CBudget::none)
            firstPassed.compare_exchange_strong(none, passed);
        stopped.store(true, std::memory_order_relaxed);
    }

    // Stops the build for what the calling thread caught, keeping the first
    // failure that is not a stop (running out of memory).
    void fail(std::exception_ptr caught)
    {
        stop(CBudget::none);
        try {
            std::rethrow_exception(caught);
        } catch (const CBuildStopped&) {
        } catch (...) {
            const std::lock_guard<std::mutex> lock(failureMutex);
            if (!failure)
                failure = caught;
        }
    }
    std::exception_ptr firstFailure()
    {
        const std::lock_guard<std::mutex> lock(failureMutex);
        return failure;
    }
    bool isStopped() const { return stopped.load(std::memory_order_relaxed); }

    // A helper thread may be started when this gives true; it calls giveBackHelper when its part is built.
    bool takeHelper()
    {
        int left = helpersLeft.load(std::memory_order_relaxed);
        while (left > 0)
            if (helpersLeft.compare_exchange_weak(left, left - 1)) {
                forked.store(true, std::memory_order_relaxed);
                return true;
            }
        return false;
    }
    void giveBackHelper() { helpersLeft.fetch_add(1); }

    // Up to most helpers for one node's partition (none taken is 0), given
    // back when it is done; they build no part of the tree.
    int takeHelpers(int most)
    {
        int left = helpersLeft.load(std::memory_order_relaxed);
        while (left > 0 && most > 0) {
            const int taken = std::min(left, most);
            if (helpersLeft.compare_exchange_weak(left, left - taken))
                return taken;
        }
        return 0;
    }
    void giveBackHelpers(int count) { helpersLeft.fetch_add(count); }

    const CTreeBuild& build;
    const CObjectList& objects;       // the root's, in their places
    const CObjectExtents& extents;  // by place
    const int rootDepth;  // the depth budget at the root
    std::atomic<CBudget> firstPassed{CBudget::none};  // the first budget a thread found passed
    std::atomic<bool> forked{false};                  // whether a second thread ever built

private:
    std::atomic<long long> leaves{0};
    std::atomic<long long> references{0};
    std::atomic<bool> stopped{false};
    std::atomic<int> helpersLeft;
    std::mutex failureMutex;
    std::exception_ptr failure;
};

// Where the rule cuts a node: the plane, whose normal is the split axis's
// unit vector, and the boxes on its two sides.
struct CCut {
    int axis;
    bool ownSide;  // objects placed by ownSideOf (the heuristic's planes), else by sideOf
    CPlane plane;
    CBoundingBox backBox;
    CBoundingBox frontBox;
};

// The side of the cut an object of this extent is listed on.
inline int sideOfCut(const CCut& cut, const CExtent& extent)
{
    return cut.ownSide ? ownSideOf(extent, cut.plane.d) : sideOf(extent, cut.plane.d);
}

// Splits the places by the side of the cut each object reaches, in their
// order; an object that straddles it goes to both. The lists are sized first,
// so that they hold no room to grow.
void partition(const CObjectExtents& extents, const CPlaces& places, const CCut& cut, CPlaces& back, CPlaces& front)
{
    const CExtent* along = extents.along(cut.axis);
    // Most nodes are small: their sides need no allocation.
    signed char fewSides[smallNode];
    std::unique_ptr<signed char[]> manySides(places.size() > smallNode ? new signed char[places.size()] : nullptr);
    signed char* const sides = manySides ? manySides.get() : fewSides;
    std::size_t backCount = 0, frontCount = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const int side = sideOfCut(cut, along[places[i]]);
        sides[i] = static_cast<signed char>(side);
        backCount += side <= 0 ? 1 : 0;
        frontCount += side >= 0 ? 1 : 0;
    }
    back.resize(backCount);
    front.resize(frontCount);
    std::size_t toBack = 0, toFront = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (sides[i] <= 0)
            back[toBack++] = places[i];
        if (sides[i] >= 0)
            front[toFront++] = places[i];
    }
}

// The same split by several threads: each classifies chunks of the objects
// and counts their sides, then copies each chunk to where the counts of the
// chunks before it place it, so that the lists are the serial ones.
void partitionInChunks(const CObjectExtents& extents, const CPlaces& places, const CCut& cut, int threads,
                       CPlaces& back, CPlaces& front)
{
    const CExtent* along = extents.along(cut.axis);
    const std::size_t n = places.size();
    const int chunks = int((n + objectsPerChunk - 1) / objectsPerChunk);
    std::unique_ptr<signed char[]> sides(new signed char[n]);
    // Per chunk: its sides' counts, then where its objects start in each list.
    std::vector<std::size_t> backStarts(std::size_t(chunks) + 1, 0), frontStarts(std::size_t(chunks) + 1, 0);
    runTasks(chunks, threads, [&](int chunk) {
        const std::size_t end = std::min(n, std::size_t(chunk + 1) * objectsPerChunk);
        std::size_t backCount = 0, frontCount = 0;
        for (std::size_t i = std::size_t(chunk) * objectsPerChunk; i < end; ++i) {
            const int side = sideOfCut(cut, along[places[i]]);
            sides[i] = static_cast<signed char>(side);
            backCount += side <= 0 ? 1 : 0;
            frontCount += side >= 0 ? 1 : 0;
        }
        backStarts[std::size_t(chunk) + 1] = backCount;
        frontStarts[std::size_t(chunk) + 1] = frontCount;
    });
    for (std::size_t chunk = 1; chunk <= std::size_t(chunks); ++chunk) {
        backStarts[chunk] += backStarts[chunk - 1];
        frontStarts[chunk] += frontStarts[chunk - 1];
    }
    back.resize(backStarts.back());
    front.resize(frontStarts.back());
    runTasks(chunks, threads, [&](int chunk) {
        const std::size_t end = std::min(n, std::size_t(chunk + 1) * objectsPerChunk);
        std::size_t toBack = backStarts[std::size_t(chunk)], toFront = frontStarts[std::size_t(chunk)];
        for (std::size_t i = std::size_t(chunk) * objectsPerChunk; i < end; ++i) {
            if (sides[i] <= 0)
                back[toBack++] = places[i];
            if (sides[i] >= 0)
                front[toFront++] = places[i];
        }
    });
}

// Splits a node's objects on its own thread and the helpers free for it, up to
// its share of the build's threads by its share of the objects (so that the
// nodes of one level, split at about the same time, share the threads).
void partition(CBuildJob& job, const CPlaces& places, const CCut& cut, CPlaces& back, CPlaces& front)
{
    const std::size_t n = places.size();
    int helpers = 0;
    if (n >= 2 * objectsPerChunk) {
        const double share = double(n) / double(std::max(n, job.objects.size()));
        const int fairShare = int(std::ceil(share * double(job.build.threads))) - 1;
        helpers = job.takeHelpers(std::min(fairShare, int(n / objectsPerChunk) - 1));
    }
    if (helpers == 0) {
        partition(job.extents, places, cut, back, front);
        return;
    }
    try {
        partitionInChunks(job.extents, places, cut, helpers + 1, back, front);
    } catch (...) {
        job.giveBackHelpers(helpers);
        throw;
    }
    job.giveBackHelpers(helpers);
}

bool isLeaf(int objectCount, int depth, const CTreeBuild& build)
{
    return !(objectCount > build.maxNumObjInLeaf && depth > 0);
}

CCut cutAt(const CSplitChoice& choice, const CBoundingBox& box)
{
    CCut cut;
    const int axis = choice.axis;
    cut.axis = axis;
    cut.ownSide = choice.ownSide;
    cut.plane.nx = axis == 0 ? 1.0f : 0.0f;
    cut.plane.ny = axis == 1 ? 1.0f : 0.0f;
    cut.plane.nz = axis == 2 ? 1.0f : 0.0f;
    cut.plane.d = choice.position;
    cut.backBox = box;
    cut.frontBox = box;
    cut.backBox.*boxAxisMaximum[axis] = choice.position;
    cut.frontBox.*boxAxisMinimum[axis] = choice.position;
    return cut;
}

// The pointer tree: each node owned by the frame that built it until it has
// a parent, so that a failure anywhere below frees what was built.
struct CPointerForm {
    struct CPart {};
    using CNode = std::unique_ptr<CBSPNode>;

    // The leaf lists the objects themselves.
    static CNode leaf(CPart&, const CObjectList& all, const CPlaces& places, const CBoundingBox& box, int)
    {
        std::unique_ptr<CObjectList> objects(new CObjectList(places.size()));
        for (std::size_t i = 0; i < places.size(); ++i)
            (*objects)[i] = all[std::size_t(places[i])];
        CNode leaf(new CBSPLeaf(objects.get(), box));
        objects.release();  // the leaf's now
        return leaf;
    }
    static std::size_t open(CPart&, const CCut&) { return 0; }
    static CNode close(CPart&, std::size_t, const CCut& cut, const CBoundingBox& box, CNode back, CNode front)
    {
        CNode node(new CBSPInternalNode(cut.plane, back.get(), front.get(), box));
        node->ownSide = cut.ownSide;
        back.release();
        front.release();
        return node;
    }
    static std::size_t fork(CPart&) { return 0; }
    static CNode splice(CPart&, std::size_t, std::unique_ptr<CPart>, CNode root) { return root; }
};

// The flat tree, written in its order as the nodes are made: a node is its
// place in its part, which owns everything written.
struct CFlatForm {
    using CPart = CFlatTreePart;
    using CNode = std::int32_t;

    // The leaf lists the objects by their places.
    static CNode leaf(CPart& part, const CObjectList&, const CPlaces& places, const CBoundingBox&, int level)
    {
        CFlatTreeNode node{};
        node.firstObject = std::int32_t(part.references.size());
        node.objectCount = std::int32_t(places.size());
        part.references.insert(part.references.end(), places.begin(), places.end());
        part.nodes.push_back(node);
        part.deepest = std::max(part.deepest, level);
        return CNode(part.nodes.size() - 1);
    }
    static std::size_t open(CPart& part, const CCut& cut)
    {
        CFlatTreeNode node{};
        node.nx = cut.plane.nx;
        node.ny = cut.plane.ny;
        node.nz = cut.plane.nz;
        node.d = cut.plane.d;
        node.objectCount = -1;
        part.nodes.push_back(node);
        return part.nodes.size() - 1;
    }
    // The back subtree was written right after the node, so only the front is linked.
    static CNode close(CPart& part, std::size_t opened, const CCut&, const CBoundingBox&, CNode, CNode front)
    {
        part.nodes[opened].front = front;
        return CNode(opened);
    }
    // The splice of a back subtree another thread builds, in its place
    // before the front subtree that this one writes next.
    static std::size_t fork(CPart& part)
    {
        part.splices.push_back({part.nodes.size(), part.references.size(), nullptr});
        return part.splices.size() - 1;
    }
    static CNode splice(CPart& part, std::size_t forked, std::unique_ptr<CPart> spliced, CNode)
    {
        part.splices[forked].part = std::move(spliced);
        return CNode(-1 - std::int64_t(forked));
    }
};

// Both trees at once, node by node: the pointer tree, and the flat tree
// listing the objects by their places.
struct CBothForm {
    using CPart = CFlatTreePart;
    struct CNode {
        CPointerForm::CNode pointer;
        CFlatForm::CNode flat = 0;
    };

    static CNode leaf(CPart& part, const CObjectList& all, const CPlaces& places, const CBoundingBox& box, int level)
    {
        CPointerForm::CPart none;
        CNode node;
        node.pointer = CPointerForm::leaf(none, all, places, box, level);
        node.flat = CFlatForm::leaf(part, all, places, box, level);
        return node;
    }
    static std::size_t open(CPart& part, const CCut& cut) { return CFlatForm::open(part, cut); }
    static CNode close(CPart& part, std::size_t opened, const CCut& cut, const CBoundingBox& box, CNode back,
                       CNode front)
    {
        CPointerForm::CPart none;
        CNode node;
        node.pointer = CPointerForm::close(none, 0, cut, box, std::move(back.pointer), std::move(front.pointer));
        node.flat = CFlatForm::close(part, opened, cut, box, back.flat, front.flat);
        return node;
    }
    static std::size_t fork(CPart& part) { return CFlatForm::fork(part); }
    static CNode splice(CPart& part, std::size_t forked, std::unique_ptr<CPart> spliced, CNode root)
    {
        CNode node;
        node.pointer = std::move(root.pointer);
        node.flat = CFlatForm::splice(part, forked, std::move(spliced), root.flat);
        return node;
    }
};

template <class CForm>
typename CForm::CNode makeLeaf(CBuildJob& job, CShare& share, typename CForm::CPart& part,
                               CPlaces places, const CBoundingBox& box, int depth)
{
    const int size = int(places.size());
    typename CForm::CNode leaf = CForm::leaf(part, job.objects, places, box, job.rootDepth - depth);
    places = CPlaces();
    ++share.totals.leaves;
    share.totals.objectRefs += size;
    ++share.unreportedLeaves;
    share.unreportedReferences += size;
    const CBudget passed = job.passedBudget(share);
    if (passed != CBudget::none) {
        job.stop(passed);
        throw CBuildStopped();
    }
    if (share.unreportedLeaves >= leavesPerReport)
        job.report(share);
    return leaf;
}

// Where the build's rule cuts the node over places in box. The midpoint rule
// reads only the box; the surface area heuristic reads the objects' boxes.
CSplitChoice chooseSplit(const CSplitRule& rule, const CObjectList& all, const CPlaces& places,
                         const CBoundingBox& box, int badRefines)
{
    if (rule.kind == CSplitRule::CKind::midpoint)
        return chooseSplit(rule, CObjectList(), box);
    CObjectList objects(places.size());
    for (std::size_t i = 0; i < places.size(); ++i)
        objects[i] = all[std::size_t(places[i])];
    return chooseSplit(rule, objects, box, badRefines);
}

// Builds the subtree over places in box into part; a helper thread builds
// the back subtree into a part of its own while one is free and the subtree
// is worth it, spliced in when it is done.
template <class CForm>
typename CForm::CNode buildNode(CBuildJob& job, CShare& share, typename CForm::CPart& part,
                                CPlaces places, const CBoundingBox& box, int depth, int badRefines)
{
    using CNode = typename CForm::CNode;
    using CPart = typename CForm::CPart;
    if (job.isStopped())
        throw CBuildStopped();
    if (isLeaf(int(places.size()), depth, job.build))
        return makeLeaf<CForm>(job, share, part, std::move(places), box, depth);
    const CSplitChoice choice = chooseSplit(job.build.split, job.objects, places, box, badRefines);
    if (!choice.split)
        return makeLeaf<CForm>(job, share, part, std::move(places), box, depth);
    const int belowRefines = badRefines + (choice.badRefine ? 1 : 0);

    const CCut split = cutAt(choice, box);
    CPlaces back, front;
    partition(job, places, split, back, front);
    places = CPlaces();

    const std::size_t opened = CForm::open(part, split);
    CNode backNode{}, frontNode{};
    bool built = false;
    if (back.size() >= objectsWorthAThread && job.takeHelper()) {
        // The back part on a thread of its own, the front one here.
        CShare helperShare;
        std::unique_ptr<CPart> helperPart(new CPart);
        CNode helperRoot{};
        CPart& helperWrites = *helperPart;
        CDeepStackThread helper;
        // The helper takes the back list over; this thread leaves it alone once the helper has started.
        const bool started =
            helper.start([&job, &helperShare, &helperWrites, &helperRoot, &back, &split, depth, belowRefines] {
                try {
                    helperRoot = buildNode<CForm>(job, helperShare, helperWrites, std::move(back), split.backBox,
                                                  depth - 1, belowRefines);
                    job.report(helperShare);
                } catch (...) {
                    job.fail(std::current_exception());
                }
                // Free for another part at once, before this thread is joined.
                job.giveBackHelper();
            });
        if (started) {
            const std::size_t forked = CForm::fork(part);
            try {
                frontNode = buildNode<CForm>(job, share, part, std::move(front), split.frontBox, depth - 1,
                                             belowRefines);
            } catch (...) {
                job.fail(std::current_exception());
            }
            helper.join();
            backNode = CForm::splice(part, forked, std::move(helperPart), std::move(helperRoot));
            share.totals.leaves += helperShare.totals.leaves;
            share.totals.objectRefs += helperShare.totals.objectRefs;
            if (job.isStopped())
                throw CBuildStopped();
            built = true;
        } else {
            job.giveBackHelper();
        }
    }
    if (!built) {
        backNode = buildNode<CForm>(job, share, part, std::move(back), split.backBox, depth - 1, belowRefines);
        frontNode = buildNode<CForm>(job, share, part, std::move(front), split.frontBox, depth - 1, belowRefines);
    }
    return CForm::close(part, opened, split, box, std::move(backNode), std::move(frontNode));
}

// The budget a serial build passes first, found by walking the same splits
// without building anything; leaves and references count what came before.
CBudget firstBudgetPassed(const CBuildJob& job, CPlaces places, const CBoundingBox& box, int depth, int badRefines,
                          long long& leaves, long long& references)
{
    const CTreeBuild& build = job.build;
    const CSplitChoice choice = isLeaf(int(places.size()), depth, build)
                                    ? CSplitChoice()
                                    : chooseSplit(build.split, job.objects, places, box, badRefines);
    if (!choice.split) {
        ++leaves;
        references += (long long)places.size();
        if (leaves > build.leafBudget)
            return CBudget::leaves;
        return references > build.referenceBudget ? CBudget::references : CBudget::none;
    }
    const CCut split = cutAt(choice, box);
    CPlaces back, front;
    partition(job.extents, places, split, back, front);
    places = CPlaces();
    const int belowRefines = badRefines + (choice.badRefine ? 1 : 0);
    const CBudget passed =
        firstBudgetPassed(job, std::move(back), split.backBox, depth - 1, belowRefines, leaves, references);
    if (passed != CBudget::none)
        return passed;
    return firstBudgetPassed(job, std::move(front), split.frontBox, depth - 1, belowRefines, leaves, references);
}

// Every place of objects, in order: the root's list.
CPlaces everyPlace(const CObjectList& objects)
{
    CPlaces places(objects.size());
    std::iota(places.begin(), places.end(), 0);
    return places;
}

// Builds the tree over objects in box in the given form into root's part,
// or throws as buildBSPTree does.
template <class CForm>
typename CForm::CNode buildTree(const CObjectList& objects, std::unique_ptr<const CObjectExtents> extents,
                                const CBoundingBox& box, const CTreeBuild& build, typename CForm::CPart& part,
                                CTreeTotals& totals)
{
    const int depth = std::min(build.maxTreeDepth, maxBuildDepth);
    if (extents == nullptr)
        extents.reset(new CObjectExtents(objects, build.threads));
    CBuildJob job(build, objects, *extents, depth);
    CShare share;
    typename CForm::CNode root{};
    runOnDeepStack([&] {
        try {
            root = buildNode<CForm>(job, share, part, everyPlace(objects), box, depth, 0);
        } catch (...) {
            job.fail(std::current_exception());
        }
    });
    CBudget passed = job.firstPassed.load();
    if (passed == CBudget::none) {
        if (const std::exception_ptr failure = job.firstFailure())
            std::rethrow_exception(failure);  // out of memory
        totals = share.totals;
        return root;
    }
    // With several threads the budget passed first is found again in build
    // order, from the objects as they came.
    if (job.forked.load()) {
        long long leaves = 0, references = 0;
        runOnDeepStack([&] { passed = firstBudgetPassed(job, everyPlace(objects), box, depth, 0, leaves, references); });
    }
    throw CTreeTooLarge(budgetMessage(passed, build));
}

// Whether the root of a flat tree's part is an internal node of a rule whose
// planes list objects by their own side.
bool ownSideRoot(const CFlatTreePart& root, const CTreeBuild& build)
{
    return build.split.kind == CSplitRule::CKind::sah && !root.nodes.empty() && root.nodes[0].objectCount < 0;
}

}  // namespace

CBSPNode* buildBSPTree(CObjectList* objectList, const CBoundingBox& box, const CTreeBuild& build, CTreeTotals& totals,
                       std::unique_ptr<const CObjectExtents> extents)
{
    const std::unique_ptr<CObjectList> objects(objectList);
    CPointerForm::CPart none;
    return buildTree<CPointerForm>(*objects, std::move(extents), box, build, none, totals).release();
}

CBSPNode* buildBSPTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth)
{
    CTreeBuild build;
    build.maxNumObjInLeaf = maxNumObjInLeaf;
    build.maxTreeDepth = maxTreeDepth;
    CTreeTotals totals;
    CBSPNode* root = buildBSPTree(objects, box, build, totals);
    addToBuildTotals(totals);
    return root;
}

void addToBuildTotals(const CTreeTotals& totals)
{
    numLeafs += totals.leaves;
    numObjInLeafs += totals.objectRefs;
}

CFlatTree buildFlatTree(const CObjectList& objects, const CBoundingBox& box, const CTreeBuild& build,
                        CTreeTotals& totals, std::unique_ptr<const CObjectExtents> extents)
{
    std::unique_ptr<CFlatTreePart> root(new CFlatTreePart);
    buildTree<CFlatForm>(objects, std::move(extents), box, build, *root, totals);
    const bool ownSide = ownSideRoot(*root, build);
    CFlatTree flat = assembleFlatTree(std::move(root), build.threads);
    flat.ownSide = ownSide;
    return flat;
}

CBothTrees buildBothTrees(const CObjectList& objects, const CBoundingBox& box, const CTreeBuild& build,
                          CTreeTotals& totals, std::unique_ptr<const CObjectExtents> extents)
{
    std::unique_ptr<CFlatTreePart> root(new CFlatTreePart);
    CBothTrees trees;
    trees.root = buildTree<CBothForm>(objects, std::move(extents), box, build, *root, totals).pointer;
    trees.flat = assembleFlatTree(std::move(root), build.threads);
    trees.flat.ownSide = trees.root->ownSide;
    return trees;
}
