/*
 * Fits a model's triangles into the scene and makes the chain of objects to trace.
 * CModelMesh::place has to run first: it drops unusable triangles, scales the vertices and fills
 * the lists that buildModelChain then turns into one object per triangle, all on the same vertex
 * array. The remaining functions word the counts and the placement for reports and make a material
 * from a diffuse colour.
 */
#include "scenes/modelMesh.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "scenes/fence.h"
#include "geometry/square.h"
#include "geometry/triangle.h"
#include "geometry/triangleHit.h"
#include "maths/matrix4.h"

namespace {

// index must be below the number of vertices, as it is not checked here; readModelFile refuses a
// file whose faces break this.
bool finiteCorner(const std::vector<float>& vertices, std::uint32_t index)
{
    const float* p = &vertices[3 * std::size_t(index)];
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

}  // namespace

std::string droppedPrimitives(const CModelMesh& mesh)
{
    if (mesh.points == 0 && mesh.lines == 0)
        return {};
    return "dropped " + std::to_string(mesh.points) + " points and " + std::to_string(mesh.lines) + " lines";
}

std::string droppedTriangles(const CModelMesh& mesh)
{
    if (mesh.degenerate == 0 && mesh.nonFinite == 0)
        return {};
    return "dropped " + std::to_string(mesh.degenerate) + " degenerate and " + std::to_string(mesh.nonFinite) +
           " non-finite triangles";
}

std::string modelDescription(const CModelMesh& mesh)
{
    std::ostringstream text;
    text << mesh.triangleCount() << " triangles of " << mesh.path << ", scaled by " << mesh.scale
         << " so that its box's largest side is " << modelSide << ", centred on x = z = 0 on the floor at y = 0";
    for (const std::string& dropped : {droppedPrimitives(mesh), droppedTriangles(mesh)})
        if (!dropped.empty())
            text << "; " << dropped;
    return text.str();
}

CMaterial modelMaterial(const CColour& diffuse)
{
    // Copying the fence's material first keeps its specular colour and its last parameter, 50;
    // only diffuse and ambient are replaced.
    CMaterial material = fenceMaterial;
    material.diffuse = diffuse;
    material.ambient = 0.3f * diffuse;
    return material;
}

// Three passes: the box of the finite triangles, the move of the vertices, then the test for
// degenerate ones. The indices must be in range and fileMaterialOf must hold one entry per
// triangle. Both drop counters are added to, not reset, so a mesh is meant to be placed once.
bool CModelMesh::place(std::vector<float> fileVertices, const std::vector<std::uint32_t>& fileTriangles,
                       const std::vector<std::uint32_t>& fileMaterialOf)
{
    // Non-finite triangles first: they have no place in the box.
    std::vector<std::uint32_t> kept;
    std::vector<std::uint32_t> keptMaterials;
    kept.reserve(fileTriangles.size());
    keptMaterials.reserve(fileMaterialOf.size());
    // An inside-out box, so the first corner sets both ends. Only corners of kept triangles enter
    // it: a stray vertex that no triangle uses cannot shrink the model.
    float low[3] = {INFINITY, INFINITY, INFINITY}, high[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (std::size_t k = 0; k + 2 < fileTriangles.size(); k += 3) {
        const std::uint32_t* corner = &fileTriangles[k];
        if (!finiteCorner(fileVertices, corner[0]) || !finiteCorner(fileVertices, corner[1]) ||
            !finiteCorner(fileVertices, corner[2])) {
            ++nonFinite;
            continue;
        }
        for (int c = 0; c < 3; ++c)
            for (int a = 0; a < 3; ++a) {
                const float x = fileVertices[3 * std::size_t(corner[c]) + std::size_t(a)];
                low[a] = std::min(low[a], x);
                high[a] = std::max(high[a], x);
            }
        kept.insert(kept.end(), corner, corner + 3);
        keptMaterials.push_back(fileMaterialOf[k / 3]);
    }
    // Leaves while the box is still inside out, before a scale or origin is taken from it.
    if (kept.empty())
        return false;

    // Uniformly scaled to modelSide, centred on x = z = 0, resting on y = 0.
    const float largest = std::max(std::max(high[0] - low[0], high[1] - low[1]), high[2] - low[2]);
    // Sides of 4, 10 and 2 give 20 / 10 = 2. The scale stays 1 where the division would make no
    // sense: all corners in one point give 0, and a box too wide for a float gives infinity.
    scale = largest > 0.0f && std::isfinite(largest) ? modelSide / largest : 1.0f;
    // The y origin is the bottom of the box, not its middle, so the lowest corner lands on y = 0.
    // With x from 2 to 6 and scale 2, the origin is 4 and the sides land at -4 and 4.
    const float origin[3] = {0.5f * (low[0] + high[0]), low[1], 0.5f * (low[2] + high[2])};
    // Vertices that no kept triangle uses are moved too and stay in the array, since removing them
    // would shift the indices of the others.
    for (std::size_t i = 0; i + 2 < fileVertices.size(); i += 3)
        for (std::size_t a = 0; a < 3; ++a)
            fileVertices[i + a] = (fileVertices[i + a] - origin[a]) * scale;
    vertices = std::move(fileVertices);

    // Degenerate triangles as they are placed, which is how they are traced.
    triangles.clear();
    materialOf.clear();
    triangles.reserve(kept.size());
    materialOf.reserve(keptMaterials.size());
    const float bigBox[6] = {INFINITY, -INFINITY, INFINITY, -INFINITY, INFINITY, -INFINITY};
    std::copy(bigBox, bigBox + 6, sceneBox);
    for (std::size_t k = 0; k < kept.size(); k += 3) {
        const float* a = &vertices[3 * std::size_t(kept[k])];
        const float* b = &vertices[3 * std::size_t(kept[k + 1])];
        const float* c = &vertices[3 * std::size_t(kept[k + 2])];
        float normal[3];
        // Tested on the placed coordinates because rounding during the move can flatten a very
        // thin triangle. Only the answer is used; the normal itself is discarded.
        if (!triangleNormal(a, b, c, normal)) {
            ++degenerate;
            continue;
        }
        for (const float* p : {a, b, c})
            for (int axis = 0; axis < 3; ++axis) {
                // Taken again from the placed corners of the triangles that survive, so it can be
                // smaller than the box the scale came from.
                sceneBox[2 * axis] = std::min(sceneBox[2 * axis], p[axis]);
                sceneBox[2 * axis + 1] = std::max(sceneBox[2 * axis + 1], p[axis]);
            }
        triangles.insert(triangles.end(), &kept[k], &kept[k] + 3);
        materialOf.push_back(keptMaterials[k / 3]);
    }
    return !triangles.empty();
}

CObject* buildModelChain(const CModelMesh& mesh)
{
    // head leads to everything made so far, for freeing on a failed allocation.
    CObject* head = nullptr;
    CObject* last = nullptr;
    const auto append = [&](CObject* object) {
        if (head == nullptr)
            head = object;
        else
            last->next = object;
        last = object;
    };
    try {
        for (std::size_t k = 0; k < mesh.triangleCount(); ++k) {
            const std::uint32_t* corner = &mesh.triangles[3 * k];
            // Each triangle gets the address of the shared vertices, so mesh.vertices must not be
            // resized while the chain is in use. If new throws, append is not reached and the
            // chain from head is still whole.
            append(new CTriangle(mesh.vertices.data(), corner[0], corner[1], corner[2],
                                 mesh.materials[mesh.materialOf[k]]));
        }
        // The floor: a square three model sides wide at y = 0 under the
        // model's centre, facing +y as the fence's floor does.
        const float side = 3.0f * modelSide;
        // 60 by 60, from -30 to 30 in x and z; it needs no translation because place has centred
        // the model there.
        append(new CSquare(product(rotation(0, -90.0f), scaling(side, side, 1.0f)), floorMaterial));
    } catch (...) {
        freeFence(head);
        throw;
    }
    return head;
}
