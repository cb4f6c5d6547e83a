#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/material.h"

class CObject;

// The most triangles a model may bring: past this a model file is refused.
constexpr std::size_t maxModelTriangles = std::size_t(1) << 24;

// The side of the box that a model is scaled to: the fence scene's width.
constexpr float modelSide = 20.0f;

// What a model file came to: its triangles placed in the scene, on shared
// vertices, and what of the file was dropped on the way.
//
// The model is placed uniformly scaled so that its box's largest side is
// modelSide, centred on x = z = 0 and resting on y = 0, each coordinate
// computed in single precision as (x - centre) * scale, (y - ymin) * scale.
struct CModelMesh {
    std::string path;  // as it was named
    std::string name;  // the file's stem, made unique among the run's models
    std::vector<float> vertices;           // x y z of each vertex, placed
    std::vector<std::uint32_t> triangles;  // three vertex indices per triangle, the file's winding
    std::vector<std::uint32_t> materialOf;  // per triangle: its place in materials
    std::vector<CMaterial> materials;
    float scale = 1.0f;      // from the file's units to the scene's
    float sceneBox[6] = {};  // xmin xmax ymin ymax zmin zmax of the placed triangles

    // What the file held that is not traced.
    long long points = 0;
    long long lines = 0;
    long long degenerate = 0;  // zero-area triangles, as placed
    long long nonFinite = 0;   // triangles with a coordinate that is NaN or infinite

    std::size_t triangleCount() const { return triangles.size() / 3; }

    // Places the file's triangles: drops the non-finite ones, scales and
    // moves the rest as above, then drops the degenerate ones. fileVertices
    // and fileTriangles are as read; materials and materialOf as well, one per
    // triangle. False when no triangle is left.
    bool place(std::vector<float> fileVertices, const std::vector<std::uint32_t>& fileTriangles,
               const std::vector<std::uint32_t>& fileMaterialOf);
};

// What was dropped of the file, for one line each: "dropped 3 points and 2
// lines", "dropped 5 degenerate and 1 non-finite triangles"; "" for nothing.
std::string droppedPrimitives(const CModelMesh& mesh);
std::string droppedTriangles(const CModelMesh& mesh);

// The model in words, for a report: its triangles, the file, its placement
// and what was dropped: "3732 triangles of 'Wuson.ply', scaled by 10.1 so
// that its box's largest side is 20, on the floor at y = 0; dropped ...".
std::string modelDescription(const CModelMesh& mesh);

// The model's triangles (each of its own material), then a floor under it,
// chained through next; returns the head. freeFence frees it; the mesh must
// outlive the chain. Throws std::bad_alloc with nothing left.
CObject* buildModelChain(const CModelMesh& mesh);

// The material of a model's triangle whose file gives it this diffuse colour:
// the fence's material with that diffuse and 0.3 of it as ambient.
CMaterial modelMaterial(const CColour& diffuse);
