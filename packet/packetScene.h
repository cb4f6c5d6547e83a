#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "maths/vec3df.h"
#include "packet/packetData.h"

class CObject;
class CRayTracer;

// A tracer's tree and squares compiled into the flat arrays of the packet
// kernels, for one eye point (the camera's). The tracer, its objects and its
// lights must outlive it; it changes none of them.
class CPacketScene {
public:
    // Null when the tree holds an object that is not a square, or is deeper
    // than any build makes it: the packet kernels know only squares. Squares
    // are numbered in the order of the tracer's chain; threads share the work.
    // Throws std::bad_alloc when memory runs out.
    static std::unique_ptr<CPacketScene> compile(const CRayTracer& tracer, const CVec3df& eye, int threads = 1);

    CPacketSceneView view() const;

    // The bytes its arrays hold, as allocated.
    std::size_t memoryBytes() const;

    const CRayTracer& tracer;
    std::vector<CPacketNode> nodes;
    std::vector<std::int32_t> leafObjects;
    std::vector<CPacketSquare> squares;
    std::vector<float> bottomRows;  // per square: the fourth row of its inverse transform
    std::vector<CObject*> objects;  // per square: the object, for its material
    std::vector<float> normals;     // per square: its unit world normal, x y z
    float box[6];
    int depth = 0;  // of the deepest leaf

private:
    explicit CPacketScene(const CRayTracer& owner) : tracer(owner) {}
};
