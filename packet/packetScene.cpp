#include "packet/packetScene.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/buildBSPTree.h"
#include "bsp/objectChain.h"
#include "bsp/objectExtents.h"
#include "bsp/parallelTasks.h"
#include "bsp/treeLimits.h"
#include "bsp/treeWalk.h"
#include "geometry/light.h"
#include "packet/materialTable.h"
#include "packet/packetObjects.h"
#include "tracer/rayTracer.h"

namespace {

bool isAffine(const CMatrix4& m) { return m.m[12] == 0.0f && m.m[13] == 0.0f && m.m[14] == 0.0f && m.m[15] == 1.0f; }

// Parts of the index range [0, count) for the threads to share.
constexpr int objectsPerTask = 16384;
int tasksFor(std::size_t count) { return int((count + objectsPerTask - 1) / objectsPerTask); }

// Each object's square index, found from its address: open addressing in a
// table of twice as many slots as objects, emptied and filled by several
// threads at once.
class CSquareIndex {
public:
    CSquareIndex(const std::vector<CObject*>& objects, int threads)
    {
        std::size_t size = 16;
        while (size < 2 * objects.size())
            size *= 2;
        slots = CLargeArray<CSlot>(size);
        mask = size - 1;
        runTasks(tasksFor(size), threads, [this, size](int task) {
            const std::size_t end = std::min(size, std::size_t(task + 1) * objectsPerTask);
            for (std::size_t at = std::size_t(task) * objectsPerTask; at < end; ++at)
                slots[at].object.store(nullptr, std::memory_order_relaxed);
        });
        runTasks(tasksFor(objects.size()), threads, [&](int task) {
            const std::size_t end = std::min(objects.size(), std::size_t(task + 1) * objectsPerTask);
            for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i)
                add(objects[i], std::int32_t(i));
        });
    }

    std::int32_t find(const CObject* object) const
    {
        for (std::size_t at = start(object);; at = (at + 1) & mask) {
            const CObject* held = slots[at].object.load(std::memory_order_relaxed);
            if (held == object)
                return slots[at].index;
            if (held == nullptr)
                return -1;
        }
    }

private:
    void add(const CObject* object, std::int32_t index)
    {
        for (std::size_t at = start(object);; at = (at + 1) & mask) {
            const CObject* empty = nullptr;
            if (slots[at].object.compare_exchange_strong(empty, object, std::memory_order_relaxed)) {
                slots[at].index = index;
                return;
            }
        }
    }

    // Sized unwritten, so that the threads empty the slots.
    struct CSlot {
        std::atomic<const CObject*> object;
        std::int32_t index;
    };

    std::size_t start(const CObject* object) const
    {
        return std::size_t((std::uint64_t(reinterpret_cast<std::uintptr_t>(object)) * 0x9E3779B97F4A7C15ull) >> 20) &
               mask;
    }

    CLargeArray<CSlot> slots;
    std::size_t mask = 0;
};

// What triangleHit computes of a triangle's corners and of a ray from the
// eye, in its float operations and their order, for the kernels to read.
void compileTriangle(const CTriangle& triangle, const CVec3df& eye, CPacketTriangle& record)
{
    const float* a = triangle.corner(0);
    const float* b = triangle.corner(1);
    const float* c = triangle.corner(2);
    for (int axis = 0; axis < 3; ++axis) {
        record.a[axis] = a[axis];
        record.e1[axis] = b[axis] - a[axis];
        record.e2[axis] = c[axis] - a[axis];
    }
    const float* e1 = record.e1;
    const float* e2 = record.e2;
    const float sx = eye[0] - a[0], sy = eye[1] - a[1], sz = eye[2] - a[2];
    record.eyeQ[0] = sy * e1[2] - sz * e1[1];
    record.eyeQ[1] = sz * e1[0] - sx * e1[2];
    record.eyeQ[2] = sx * e1[1] - sy * e1[0];
    record.eyeT = (e2[0] * record.eyeQ[0] + e2[1] * record.eyeQ[1]) + e2[2] * record.eyeQ[2];
}

// The squares and triangles of a chain that holds triangles, in the chain's
// order: each object's leaf entry (square s as s, triangle k as ~k) in
// entryOf, each triangle's record made for the eye. False when the triangles
// lie on more than one array of vertices.
bool compileTriangles(const std::vector<CObject*>& chain, const CVec3df& eye, CPacketScene& scene,
                      CLargeArray<std::int32_t>& entryOf)
{
    std::size_t squareCount = 0, triangleCount = 0;
    for (CObject* object : chain)
        ++(isPacketSquare(object) ? squareCount : triangleCount);
    scene.squareObjects.resize(squareCount);
    scene.triangles.resize(triangleCount);
    entryOf.resize(chain.size());
    std::size_t squares = 0, triangles = 0;
    for (std::size_t i = 0; i < chain.size(); ++i) {
        if (isPacketSquare(chain[i])) {
            scene.squareObjects[squares] = std::int32_t(i);
            entryOf[i] = std::int32_t(squares++);
            continue;
        }
        const auto* triangle = static_cast<const CTriangle*>(chain[i]);
        if (scene.vertices == nullptr)
            scene.vertices = triangle->vertices;
        else if (scene.vertices != triangle->vertices)
            return false;
        compileTriangle(*triangle, eye, scene.triangles[triangles]);
        scene.triangles[triangles].object = std::int32_t(i);
        entryOf[i] = ~std::int32_t(triangles++);
    }
    return true;
}

// A leaf list of object numbers, in a scene with triangles, as the kernels
// read it: each object's entry.
void listEntries(CLargeArray<std::int32_t>& leafObjects, const CLargeArray<std::int32_t>& entryOf, int threads)
{
    runTasks(tasksFor(leafObjects.size()), threads, [&](int task) {
        const std::size_t end = std::min(leafObjects.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i)
            leafObjects[i] = entryOf[std::size_t(leafObjects[i])];
    });
}

// The squares (and triangles) in the order of the chain that starts at head,
// and the box of them all; false when an object is neither. extents, when
// given, are sized and read for the chain's objects on the way. In a chain
// with triangles, entryOf is given each object's leaf entry.
bool compileSquares(CObject* head, const CVec3df& eye, int threads, CPacketScene& scene, CBoundingBox& box,
                    CLargeArray<std::int32_t>& entryOf, std::unique_ptr<CObjectExtents>* extents = nullptr,
                    const std::function<void(std::size_t)>& counted = {})
{
    std::vector<CObject*>& chain = scene.objects;
    chain = chainObjects(head);
    const int tasks = tasksFor(chain.size());
    std::atomic<bool> known{true};
    std::atomic<bool> anyTriangle{false};
    runTasks(tasks, threads, [&](int task) {
        const std::size_t end = std::min(chain.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end && known; ++i)
            if (!isPacketSquare(chain[i])) {
                if (isPacketTriangle(chain[i]))
                    anyTriangle = true;
                else
                    known = false;
            }
    });
    if (!known)
        return false;
    // Announced before the arrays are made, so that running out of memory for
    // them follows the announcement.
    if (counted)
        counted(chain.size());
    if (extents != nullptr)
        extents->reset(new CObjectExtents(chain.size()));
    CObjectExtents* const read = extents != nullptr ? extents->get() : nullptr;
    if (anyTriangle && !compileTriangles(chain, eye, scene, entryOf))
        return false;
    // Square s is object s, or the object squareObjects names.
    const std::size_t squareCount = anyTriangle ? scene.squareObjects.size() : chain.size();
    scene.squares.resize(squareCount);
    scene.bottomRows.resize(4 * squareCount);
    scene.normals.resize(3 * chain.size());
    std::vector<CBoundingBox> boxes(static_cast<std::size_t>(tasks));  // per task, merged in the chain's order
    std::atomic<bool> finite{true};
    runTasks(tasks, threads, [&](int task) {
        // Vectors hold their floats on the heap: one ray and one hit for all of a task's squares.
        CVec3df point, normal;
        const CRay anyRay(eye, eye);
        const std::size_t end = std::min(chain.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i) {
            CObject* object = chain[i];
            boxes[std::size_t(task)].merge(object->box);
            if (read != nullptr)
                read->read(i, object->box);
            const std::size_t s = anyTriangle ? std::size_t(entryOf[i]) : i;
            if (!anyTriangle || entryOf[i] >= 0) {
                CPacketSquare& square = scene.squares[s];
                const CMatrix4& inverse = static_cast<const CSquare*>(object)->inverseTransform;
                for (int k = 0; k < 12; ++k)
                    square.inverse[k] = inverse.m[k];
                for (int k = 0; k < 4; ++k)
                    scene.bottomRows[4 * s + std::size_t(k)] = inverse.m[12 + k];
                // The same operations as the square's own test of a ray from the eye.
                transformPoint(inverse, eye, square.localEye);
                square.affine = isAffine(inverse) ? 1 : 0;
                for (const float x : square.inverse)
                    if (!std::isfinite(x))
                        finite = false;
                for (const float x : square.localEye)
                    if (!std::isfinite(x))
                        finite = false;
            }
            // The normal that the object's getHitInfo gives for every hit.
            object->getHitInfo(anyRay, 0.0f, point, normal);
            for (int a = 0; a < 3; ++a)
                scene.normals[3 * i + std::size_t(a)] = normal[a];
        }
    });
    // Merged in order, the boxes of the parts give the box of the whole chain
    // merged object by object.
    for (const CBoundingBox& part : boxes)
        box.merge(part);
    scene.eyeTestsFinite = finite;
    tableMaterials(chain, threads, scene.materials, scene.materialOf);
    return true;
}

// An internal node's record: its plane, and the plane's distance from the eye
// as the walk of a ray from the eye computes it. False for a plane whose
// normal is not one of the axes, which the kernels do not walk.
bool setInternalNode(CPacketNode& node, const CPlane& plane, const CVec3df& eye)
{
    const float n[3] = {plane.nx, plane.ny, plane.nz};
    int axis = 0;
    while (axis < 3 && n[axis] != 1.0f)
        ++axis;
    if (axis == 3 || n[(axis + 1) % 3] != 0.0f || n[(axis + 2) % 3] != 0.0f)
        return false;
    node.d = plane.d;
    node.eyeSide = node.d - ((eye[0] * n[0] + eye[1] * n[1]) + eye[2] * n[2]);
    std::int32_t code = axis;
    if (std::fabs(node.eyeSide) < 1e-5f)
        code |= packetEyeOnPlane;
    if (node.eyeSide < 0.0f)
        code |= packetEyeInFront;
    node.objectCount = ~code;
    return true;
}

// The top of the tree down to the subtrees that the threads flatten, in the
// order of the flat tree: each node of the top itself, or a whole subtree.
struct CTopItem {
    const CBSPNode* node;
    int depth;
    bool subtree;
    std::int64_t nodes = 0;  // in the subtree, or 1
    std::int64_t references = 0;
    std::int64_t firstNode = 0;
    std::int64_t firstReference = 0;
    int deepest = 0;  // leaf depth within the subtree
};

class CTopCollector : public CTreeVisitor {
public:
    explicit CTopCollector(int subtreeDepth) : cut(subtreeDepth) {}

    bool internalNode(const CBSPInternalNode& node, int depth) override
    {
        items.push_back({&node, depth, depth == cut});
        if (depth == cut)
            return false;
        items.back().nodes = 1;
        return true;
    }
    void leaf(const CBSPLeaf& leaf, int depth) override { items.push_back({&leaf, depth, true}); }

    const int cut;
    std::vector<CTopItem> items;
};

// Counts a subtree's nodes and listed objects and its deepest leaf.
class CSubtreeCounter : public CTreeVisitor {
public:
    bool internalNode(const CBSPInternalNode&, int) override
    {
        ++nodes;
        return true;
    }
    void leaf(const CBSPLeaf& leaf, int depth) override
    {
        ++nodes;
        references += std::int64_t(leaf.objects->size());
        deepest = std::max(deepest, depth);
    }

    std::int64_t nodes = 0;
    std::int64_t references = 0;
    int deepest = 0;
};

// Writes a subtree's nodes from firstNode on and its lists from
// firstReference on. A node's back child follows it; its front child comes
// after the back subtree, and is linked when the walk reaches it.
class CSubtreeWriter : public CTreeVisitor {
public:
    CSubtreeWriter(CPacketScene& target, const CSquareIndex& squareIndex, const CVec3df& eyePoint,
                   std::int64_t firstNode, std::int64_t firstReference)
        : scene(target), index(squareIndex), eye(eyePoint), nextNode(firstNode), nextReference(firstReference)
    {
    }

    bool internalNode(const CBSPInternalNode& internal, int depth) override
    {
        CPacketNode& node = place(depth);
        if (!setInternalNode(node, internal.plane, eye))
            axisPlanes = false;
        openParents.resize(std::size_t(depth) + 1);
        openParents[std::size_t(depth)] = {&node, false};
        return true;
    }

    void leaf(const CBSPLeaf& leaf, int depth) override
    {
        CPacketNode& node = place(depth);
        node.firstObject = std::int32_t(nextReference);
        node.objectCount = std::int32_t(leaf.objects->size());
        for (CObject* object : *leaf.objects)
            scene.leafObjects[std::size_t(nextReference++)] = index.find(object);
    }

    bool axisPlanes = true;  // whether every plane written is one the kernels walk

private:
    struct COpenParent {
        CPacketNode* node;
        bool backLinked;
    };

    CPacketNode& place(int depth)
    {
        const std::int32_t at = std::int32_t(nextNode++);
        if (depth > 0) {
            COpenParent& parent = openParents[std::size_t(depth) - 1];
            if (parent.backLinked)
                parent.node->front = at;
            parent.backLinked = true;
        }
        CPacketNode& node = scene.nodes[std::size_t(at)];
        node = CPacketNode{};
        return node;
    }

    CPacketScene& scene;
    const CSquareIndex& index;
    const CVec3df& eye;
    std::int64_t nextNode;
    std::int64_t nextReference;
    std::vector<COpenParent> openParents;  // per depth: the last internal node met there
};

// A top deep enough to give every thread several subtrees.
int subtreeDepthFor(int threads)
{
    int depth = 0;
    while ((1 << depth) < 8 * threads && depth < 16)
        ++depth;
    return threads > 1 ? depth : 0;
}

}  // namespace

CPacketScene::CPacketScene(int lightCount, const CLight* lightArray) : lights(std::size_t(lightCount))
{
    for (int l = 0; l < lightCount; ++l) {
        const CLight& from = lightArray[l];
        CShadeLight& light = lights[std::size_t(l)];
        const CColour* colours[3] = {&from.ambient, &from.diffuse, &from.specular};
        float* channels[3] = {light.ambient, light.diffuse, light.specular};
        for (int c = 0; c < 3; ++c) {
            light.position[c] = from.position[c];
            channels[c][0] = colours[c]->r;
            channels[c][1] = colours[c]->g;
            channels[c][2] = colours[c]->b;
        }
    }
}

std::unique_ptr<CPacketScene> CPacketScene::compile(const CRayTracer& tracer, const CVec3df& eye, int threads)
{
    std::unique_ptr<CPacketScene> scene(new CPacketScene(tracer.numLights, tracer.lights));
    scene->setBox(tracer.root->box);
    scene->ownSide = tracer.root->ownSide;

    CBoundingBox chainBox;
    CLargeArray<std::int32_t> entryOf;
    if (!compileSquares(tracer.head, eye, threads, *scene, chainBox, entryOf))
        return nullptr;
    const CSquareIndex index(scene->objects, threads);

    CTopCollector top(subtreeDepthFor(threads));
    walkTree(tracer.root, top);
    std::vector<CTopItem>& items = top.items;
    runTasks(int(items.size()), threads, [&](int i) {
        CTopItem& item = items[std::size_t(i)];
        if (!item.subtree)
            return;
        CSubtreeCounter counter;
        walkTree(item.node, counter);
        item.nodes = counter.nodes;
        item.references = counter.references;
        item.deepest = counter.deepest;
    });
    std::int64_t nodes = 0, references = 0;
    for (CTopItem& item : items) {
        item.firstNode = nodes;
        item.firstReference = references;
        nodes += item.nodes;
        references += item.references;
        scene->depth = std::max(scene->depth, item.depth + item.deepest);
    }
    if (scene->depth > maxBuildDepth)
        return nullptr;
    scene->nodes.resize(std::size_t(nodes));
    scene->leafObjects.resize(std::size_t(references));

    // The top's nodes, linked to the first node of each child item.
    std::vector<std::pair<CPacketNode*, bool>> openParents;  // per depth, as in CSubtreeWriter
    for (const CTopItem& item : items) {
        const std::int32_t at = std::int32_t(item.firstNode);
        if (item.depth > 0) {
            auto& parent = openParents[std::size_t(item.depth) - 1];
            if (parent.second)
                parent.first->front = at;
            parent.second = true;
        }
        if (item.subtree)
            continue;
        const auto& internal = static_cast<const CBSPInternalNode&>(*item.node);
        CPacketNode& node = scene->nodes[std::size_t(at)];
        node = CPacketNode{};
        if (!setInternalNode(node, internal.plane, eye))
            return nullptr;
        openParents.resize(std::size_t(item.depth) + 1);
        openParents[std::size_t(item.depth)] = {&node, false};
    }
    std::atomic<bool> axisPlanes{true};
    runTasks(int(items.size()), threads, [&](int i) {
        const CTopItem& item = items[std::size_t(i)];
        if (!item.subtree)
            return;
        CSubtreeWriter writer(*scene, index, eye, item.firstNode, item.firstReference);
        walkTree(item.node, writer);
        if (!writer.axisPlanes)
            axisPlanes = false;
    });
    if (!axisPlanes)
        return nullptr;
    if (!scene->triangles.empty())
        listEntries(scene->leafObjects, entryOf, threads);
    return scene;
}

std::unique_ptr<CPacketScene> CPacketScene::build(CObject* head, int lightCount, CLight* lightArray,
                                                 const CVec3df& eye, const CTreeBuild& build, CTreeTotals& totals,
                                                 const std::function<void(std::size_t)>& counted,
                                                 std::unique_ptr<CRayTracer>* tracer)
{
    std::unique_ptr<CPacketScene> scene(new CPacketScene(lightCount, lightArray));
    // The tracer's root: its objects in the chain's order, in the box of them all.
    CBoundingBox box;
    std::unique_ptr<CObjectExtents> extents;
    CLargeArray<std::int32_t> entryOf;
    if (!compileSquares(head, eye, build.threads, *scene, box, entryOf, &extents, counted))
        return nullptr;
    scene->setBox(box);
    // Its leaves list the squares by their places in the chain, their indices.
    CFlatTree tree;
    std::unique_ptr<CRayTracer> builtTracer;  // handed over once the scene is whole
    if (tracer != nullptr) {
        CBothTrees both = buildBothTrees(scene->objects, box, build, totals, std::move(extents));
        builtTracer = std::make_unique<CRayTracer>(head, lightCount, lightArray, std::move(both.root), totals);
        tree = std::move(both.flat);
    } else {
        tree = buildFlatTree(scene->objects, box, build, totals, std::move(extents));
    }
    scene->leafObjects = std::move(tree.leafObjects);
    if (!scene->triangles.empty())
        listEntries(scene->leafObjects, entryOf, build.threads);
    scene->depth = tree.depth;
    scene->ownSide = tree.ownSide;
    // The kernels' records of the nodes, whose back child is the next one.
    scene->nodes.resize(tree.nodes.size());
    std::atomic<bool> axisPlanes{true};
    runTasks(tasksFor(tree.nodes.size()), build.threads, [&](int task) {
        const std::size_t end = std::min(tree.nodes.size(), std::size_t(task + 1) * objectsPerTask);
        for (std::size_t i = std::size_t(task) * objectsPerTask; i < end; ++i) {
            const CFlatTreeNode& flat = tree.nodes[i];
            CPacketNode& node = scene->nodes[i];
            node = CPacketNode{};
            if (flat.objectCount < 0) {
                CPlane plane;
                plane.nx = flat.nx;
                plane.ny = flat.ny;
                plane.nz = flat.nz;
                plane.d = flat.d;
                if (!setInternalNode(node, plane, eye))
                    axisPlanes = false;
                node.front = flat.front;
            } else {
                node.firstObject = flat.firstObject;
                node.objectCount = flat.objectCount;
            }
        }
    });
    if (!axisPlanes)
        return nullptr;
    if (tracer != nullptr)
        *tracer = std::move(builtTracer);
    return scene;
}

void CPacketScene::setBox(const CBoundingBox& b)
{
    const float corners[6] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    std::copy(corners, corners + 6, box);
}

CPacketSceneView CPacketScene::view() const
{
    CPacketSceneView v{};
    v.nodes = nodes.data();
    v.leafObjects = leafObjects.data();
    v.squares = squares.data();
    v.bottomRows = bottomRows.data();
    if (!triangles.empty()) {
        v.triangles = triangles.data();
        v.vertices = vertices;
        v.squareObjects = squareObjects.data();
    }
    std::copy(box, box + 6, v.box);
    v.depth = depth;
    v.ownSide = ownSide;
    v.eyeTestsFinite = eyeTestsFinite;
    return v;
}

std::size_t CPacketScene::memoryBytes() const
{
    return sizeof(*this) + nodes.capacity() * sizeof(CPacketNode) + leafObjects.capacity() * sizeof(std::int32_t) +
           squares.capacity() * sizeof(CPacketSquare) + bottomRows.capacity() * sizeof(float) +
           objects.capacity() * sizeof(CObject*) + normals.capacity() * sizeof(float) +
           lights.capacity() * sizeof(CShadeLight) + materials.capacity() * sizeof(CShadeMaterial) +
           materialOf.capacity() * sizeof(std::int32_t) + triangles.capacity() * sizeof(CPacketTriangle) +
           squareObjects.capacity() * sizeof(std::int32_t);
}
