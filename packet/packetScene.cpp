#include "packet/packetScene.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/treeLimits.h"
#include "geometry/square.h"
#include "tracer/rayTracer.h"

namespace {

bool isAffine(const CMatrix4& m) { return m.m[12] == 0.0f && m.m[13] == 0.0f && m.m[14] == 0.0f && m.m[15] == 1.0f; }

// Assigns square indices in the order the leaves first list the objects.
class CCompiler {
public:
    explicit CCompiler(CPacketScene& target, const CVec3df& eyePoint) : scene(target), eye(eyePoint) {}

    // Flattens the tree depth first, back before front; false for a tree the
    // kernels cannot walk.
    bool flatten(CBSPNode* root)
    {
        struct CPending {
            CBSPNode* node;
            std::int32_t parent;  // -1 for the root
            bool front;
            int depth;
        };
        std::vector<CPending> pending{{root, -1, false, 0}};
        while (!pending.empty()) {
            const CPending item = pending.back();
            pending.pop_back();
            if (item.depth > maxBuildDepth)
                return false;
            if (item.depth > scene.depth)
                scene.depth = item.depth;
            const std::int32_t index = std::int32_t(scene.nodes.size());
            if (item.parent >= 0) {
                CPacketNode& parent = scene.nodes[std::size_t(item.parent)];
                (item.front ? parent.front : parent.back) = index;
            }
            CPacketNode node{};
            if (auto* internal = dynamic_cast<CBSPInternalNode*>(item.node)) {
                node.nx = internal->plane.nx;
                node.ny = internal->plane.ny;
                node.nz = internal->plane.nz;
                node.d = internal->plane.d;
                node.objectCount = -1;
                scene.nodes.push_back(node);
                pending.push_back({internal->front, index, true, item.depth + 1});
                pending.push_back({internal->back, index, false, item.depth + 1});
            } else if (auto* leaf = dynamic_cast<CBSPLeaf*>(item.node)) {
                node.firstObject = std::int32_t(scene.leafObjects.size());
                node.objectCount = std::int32_t(leaf->objects->size());
                for (CObject* object : *leaf->objects) {
                    const std::int32_t square = squareIndex(object);
                    if (square < 0)
                        return false;
                    scene.leafObjects.push_back(square);
                }
                scene.nodes.push_back(node);
            } else {
                return false;
            }
        }
        return true;
    }

private:
    std::int32_t squareIndex(CObject* object)
    {
        const auto found = indices.find(object);
        if (found != indices.end())
            return found->second;
        if (dynamic_cast<CSquare*>(object) == nullptr)
            return -1;
        const std::int32_t index = std::int32_t(scene.squares.size());
        indices.emplace(object, index);

        CPacketSquare square{};
        for (int i = 0; i < 16; ++i)
            square.inverse[i] = object->inverseTransform.m[i];
        // The same operations as the square's own test of a ray from the eye.
        transformPoint(object->inverseTransform, eye, square.localEye);
        square.affine = isAffine(object->inverseTransform) ? 1 : 0;
        scene.squares.push_back(square);
        scene.objects.push_back(object);

        // The normal that the square's getHitInfo gives for every hit.
        CVec3df point, normal;
        CRay anyRay(eye, eye);
        object->getHitInfo(anyRay, 0.0f, point, normal);
        scene.normals.insert(scene.normals.end(), {normal[0], normal[1], normal[2]});
        return index;
    }

    CPacketScene& scene;
    const CVec3df& eye;
    std::unordered_map<CObject*, std::int32_t> indices;
};

}  // namespace

std::unique_ptr<CPacketScene> CPacketScene::compile(const CRayTracer& tracer, const CVec3df& eye)
{
    std::unique_ptr<CPacketScene> scene(new CPacketScene(tracer));
    const CBoundingBox& b = tracer.root->box;
    const float box[6] = {b.xmin, b.xmax, b.ymin, b.ymax, b.zmin, b.zmax};
    std::copy(box, box + 6, scene->box);
    CCompiler compiler(*scene, eye);
    if (!compiler.flatten(tracer.root))
        return nullptr;
    return scene;
}

CPacketSceneView CPacketScene::view() const
{
    CPacketSceneView v{};
    v.nodes = nodes.data();
    v.leafObjects = leafObjects.data();
    v.squares = squares.data();
    std::copy(box, box + 6, v.box);
    v.depth = depth;
    return v;
}
