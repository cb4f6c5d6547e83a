#pragma once

#include <memory>
#include <string>

#include "display/camera.h"

class CLight;
class CObject;
class CPacketScene;
class CRayTracer;

// The engine of Debian's assimp-testmodels, which the model benchmarks trace.
inline constexpr const char* engineModelPath =
    "/usr/share/assimp/models/glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb";

// A model as RayTracerBatch traces it with --scene FILE --split sah at one
// image size: its fitted camera and light for that size, the chain of its
// triangles and floor, and the sah rule's own tree (leaf 1, the automatic
// depth, the default costs) built flat for the packet tracer and, in the
// same build, as the reference loop's pointer tree.
struct CBenchModel {
    CCamera camera = startCamera();
    CObject* head = nullptr;
    CLight* lights = nullptr;
    std::unique_ptr<CRayTracer> tracer;
    std::unique_ptr<CPacketScene> packets;
    long long triangles = 0;
    int depth = 0;  // the tree's depth budget

    CBenchModel() = default;
    ~CBenchModel();
    CBenchModel(const CBenchModel&) = delete;
    CBenchModel& operator=(const CBenchModel&) = delete;
};

// The model at path for a width x height image, made once per path and size
// and kept; null, with why in problem (one line naming the path), when the
// file is missing or cannot be read.
const CBenchModel* benchModel(const std::string& path, int width, int height, std::string& problem);
