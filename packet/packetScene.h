#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/boundingBox.h"
#include "maths/vec3df.h"
#include "packet/packetData.h"

#include "bsp/treeBuild.h"
#include "bsp/largeArray.h"

class CLight;
class CObject;
class CRayTracer;

// A tree and its squares in the flat arrays of the packet kernels, for one
// eye point (the camera's), with the lights that shade them as they were when
// it was made. The objects must outlive it; it changes none of them.
class CPacketScene {
public:
    // Null when the tree holds an object that is neither a square nor a
    // triangle, triangles on more than one array of vertices, cuts along a
    // plane that is not at right angles to an axis, or is deeper than any
    // build makes it: the packet kernels know only squares, triangles and axis
    // cuts. Objects are numbered in the order of the tracer's chain; threads
    // share the work.
    // Throws std::bad_alloc when memory runs out.
    static std::unique_ptr<CPacketScene> compile(const CRayTracer& tracer, const CVec3df& eye, int threads = 1);

    // The same arrays built straight from the chain of objects that starts at
    // head, without the tracer's tree: the tree that CRayTracer(head, ...,
    // build) builds, on build.threads threads, with its totals in totals.
    // counted, when given, is told the number of objects once the chain is
    // read and found to hold only squares, before any array of the scene or
    // its tree is made. With
    // tracer given, the same build also makes the tracer's pointer tree, and
    // tracer is set to a tracer over it (which prints nothing). Null (and no
    // tracer) when an object is not a square (or a cut not at right angles to
    // an axis); throws what buildBSPTree throws, leaving nothing built.
    static std::unique_ptr<CPacketScene> build(CObject* head, int lightCount, CLight* lightArray, const CVec3df& eye,
                                               const CTreeBuild& build, CTreeTotals& totals,
                                               const std::function<void(std::size_t)>& counted = {},
                                               std::unique_ptr<CRayTracer>* tracer = nullptr);

    CPacketSceneView view() const;

    // The bytes its arrays hold, as allocated.
    std::size_t memoryBytes() const;

    std::vector<CShadeLight> lights;  // the lights' positions and colours
    CLargeArray<CPacketNode> nodes;
    CLargeArray<std::int32_t> leafObjects;
    CLargeArray<CPacketSquare> squares;
    CLargeArray<float> bottomRows;  // per square: the fourth row of its inverse transform
    // With triangles: the triangles, their shared vertices (not owned), and
    // each square's object number; empty, and null, in a scene of squares.
    CLargeArray<CPacketTriangle> triangles;
    const float* vertices = nullptr;
    CLargeArray<std::int32_t> squareObjects;
    std::vector<CObject*> objects;  // per object: the object
    std::vector<CShadeMaterial> materials;  // every different material once
    CLargeArray<std::int32_t> materialOf;  // per object: its material's place in materials
    CLargeArray<float> normals;  // per object: its unit world normal, x y z
    float box[6];
    int depth = 0;  // of the deepest leaf
    bool ownSide = false;  // the tree's planes list objects by their own side (CBSPNode::ownSide)
    bool eyeTestsFinite = false;  // as CPacketSceneView's

private:
    void setBox(const CBoundingBox& box);
    CPacketScene(int lightCount, const CLight* lightArray);
};
