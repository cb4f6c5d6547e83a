#pragma once

// Test doubles for tree and tracer tests: scene objects with a chosen world box
// whose ray tests answer from a script, helpers to look into a built tree, and a
// tracer built over such objects.

#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/bspInternalNode.h"
#include "bsp/bspLeaf.h"
#include "bsp/buildBSPTree.h"
#include "bsp/treeWalk.h"
#include "geometry/object.h"
#include "tracer/rayTracer.h"

// A scripted answer below zero is a miss.
constexpr float stubMiss = -1.0f;

inline CBoundingBox makeBox(float xmin, float xmax, float ymin, float ymax, float zmin, float zmax)
{
    CBoundingBox box;
    box.xmin = xmin, box.xmax = xmax;
    box.ymin = ymin, box.ymax = ymax;
    box.zmin = zmin, box.zmax = zmax;
    return box;
}

inline std::array<float, 6> extents(const CBoundingBox& box)
{
    return {box.xmin, box.xmax, box.ymin, box.ymax, box.zmin, box.zmax};
}

// Call i of intersect hits at script[i]; calls past the script answer fallbackT.
// The hit point is on the ray, the normal is fixed. Every ray asked about is kept
// as it was at the call.
class CStubObject : public CObject {
public:
    std::vector<float> script;
    float fallbackT;
    CVec3df normal{0.0f, 0.0f, 1.0f};
    int calls = 0;
    std::vector<CRay> rays;

    explicit CStubObject(const CBoundingBox& worldBox, float t = stubMiss) : fallbackT(t) { box = worldBox; }

    bool intersect(const CRay& ray, CHitList& hits) override
    {
        hits.count = 0;
        const float t = calls < int(script.size()) ? script[calls] : fallbackT;
        ++calls;
        rays.push_back(ray);
        if (t < 0.0f)
            return false;
        hits.add(t, this);
        return true;
    }

    void getHitInfo(const CRay& ray, float t, CVec3df& point, CVec3df& n) override
    {
        point = ray.pointAt(t);
        n = normal;
    }
};

// Objects that stay put while trees point at them, chained in insertion order.
struct CStubScene {
    std::deque<CStubObject> objects;

    CStubObject& add(const CBoundingBox& worldBox, float t = stubMiss)
    {
        objects.emplace_back(worldBox, t);
        if (objects.size() > 1)
            objects[objects.size() - 2].next = &objects.back();
        return objects.back();
    }

    CObject* head() { return objects.empty() ? nullptr : &objects.front(); }

    CObjectList* list()
    {
        auto* result = new CObjectList;
        for (CStubObject& object : objects)
            result->push_back(&object);
        return result;
    }

    CBoundingBox bounds() const
    {
        CBoundingBox box;
        for (const CStubObject& object : objects)
            box.merge(object.box);
        return box;
    }
};

struct CLeafAt {
    const CBSPLeaf* leaf;
    int depth;
};

// Leaves of a subtree, each back subtree before its front one.
inline std::vector<CLeafAt> leavesOf(const CBSPNode* root)
{
    struct CCollector : CTreeVisitor {
        bool internalNode(const CBSPInternalNode&, int) override { return true; }
        void leaf(const CBSPLeaf& leaf, int depth) override { out.push_back({&leaf, depth}); }
        std::vector<CLeafAt> out;
    } collector;
    walkTree(root, collector);
    return std::move(collector.out);
}

inline CObjectList listOf(const CBSPNode* node)
{
    const auto* leaf = dynamic_cast<const CBSPLeaf*>(node);
    if (leaf == nullptr) {
        ADD_FAILURE() << "expected a leaf";
        return {};
    }
    return *leaf->objects;
}

// A tree built as the four numbers and the rule say, on one thread.
inline CBSPNode* buildTree(CObjectList* objects, const CBoundingBox& box, int maxNumObjInLeaf, int maxTreeDepth,
                           const CSplitRule& rule = CSplitRule())
{
    CTreeBuild build;
    build.maxNumObjInLeaf = maxNumObjInLeaf;
    build.maxTreeDepth = maxTreeDepth;
    build.split = rule;
    CTreeTotals totals;
    return buildBSPTree(objects, box, build, totals);
}

// A tracer over the chain at head, with the output of its build.
struct CBuiltTracer {
    std::unique_ptr<CRayTracer> tracer;
    std::string output;
};

inline CBuiltTracer buildTracer(CObject* head, int maxNumObjInLeaf, int maxTreeDepth, int numLights = 0,
                                CLight* lights = nullptr)
{
    testing::internal::CaptureStdout();
    auto* tracer = new CRayTracer(head, numLights, lights, maxNumObjInLeaf, maxTreeDepth);
    return {std::unique_ptr<CRayTracer>(tracer), testing::internal::GetCapturedStdout()};
}
