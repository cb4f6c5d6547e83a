/*
 * Turns a model file into a CModelMesh. The path is checked first, Assimp then reads and
 * simplifies the file, its meshes are joined into single lists of vertices, triangles and
 * materials, and CModelMesh::place scales and filters the result. A refusal returns false with the
 * reason in problem, and may leave the mesh partly filled. The triangles are counted against the
 * limit before any of them is copied.
 */
#include "scenes/modelFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <assimp/DefaultLogger.hpp>
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "scenes/fence.h"

namespace {

// What the file is before Assimp sees it: a regular file that this process
// may read and that holds something; "" when it is.
std::string fileProblem(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return std::strerror(errno);
    if (S_ISDIR(status.st_mode))
        return "is a folder";
    // Tested before the file is opened, because opening a named pipe for reading would wait until
    // something opened it for writing.
    if (!S_ISREG(status.st_mode))
        return "is not a regular file";
    // Opened just to learn whether this process may read it, which stat does not tell: stat needs
    // no read permission on the file itself.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return std::strerror(errno);
    std::fclose(file);
    if (status.st_size == 0)
        return "the file is empty";
    return {};
}

// Assimp's log on the error stream for as long as a reading lasts.
class CAssimpLog {
public:
    // Assimp has one default logger for the whole process, so its life is tied to this object: the
    // destructor ends the log on whichever return leaves the reading.
    explicit CAssimpLog(bool on) : active(on)
    {
        if (active)
            Assimp::DefaultLogger::create(nullptr, Assimp::Logger::NORMAL, aiDefaultLogStream_STDERR);
    }
    ~CAssimpLog()
    {
        if (active)
            Assimp::DefaultLogger::kill();
    }
    // A copy would end the log when it was destroyed, while the first object still counted on it.
    CAssimpLog(const CAssimpLog&) = delete;
    CAssimpLog& operator=(const CAssimpLog&) = delete;

private:
    bool active;
};

// Assimp's error text on one line.
std::string oneLine(std::string text)
{
    // Emptiness is tested first because back() on an empty string is undefined; a text of nothing
    // but line breaks comes out as "".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r')
            c = ' ';
    return text;
}

}  // namespace

std::string modelStem(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    // A dot in first place is kept, so ".ply" stays ".ply" rather than becoming an empty name.
    // Just the last extension goes: "part.v2.obj" gives "part.v2".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

bool readModelFile(const std::string& path, CModelMesh& mesh, std::string& problem, std::size_t limit, bool log)
{
    // Starts from a fresh mesh because the counters below are added to and the materials appended:
    // a reused mesh would carry over those of its last file. The path and name are set before the
    // checks, so they are there on failure too.
    mesh = CModelMesh();
    mesh.path = path;
    mesh.name = modelStem(path);
    problem = fileProblem(path);
    if (!problem.empty())
        return false;

    // Declared before the importer and so destroyed after it, which keeps the log open for the
    // importer's whole life.
    const CAssimpLog assimpLog(log);
    Assimp::Importer importer;
    // Vertices are joined by position alone: the file's normals, texture
    // coordinates and colours are removed first, as the tracer uses none.
    importer.SetPropertyInteger(AI_CONFIG_PP_RVC_FLAGS, aiComponent_NORMALS | aiComponent_TANGENTS_AND_BITANGENTS |
                                                            aiComponent_COLORS | aiComponent_TEXCOORDS |
                                                            aiComponent_BONEWEIGHTS | aiComponent_ANIMATIONS);
    // Not Assimp's validation, which refuses a mesh of points alone: the
    // indices are checked below.
    const unsigned flags = aiProcess_RemoveComponent | aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                           aiProcess_PreTransformVertices;
    // The scene belongs to the importer and lasts until its next ReadFile or its end, so
    // everything needed from it has to be copied into the mesh.
    const aiScene* scene = importer.ReadFile(path, flags);
    if (scene == nullptr || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE) != 0) {
        // Copied now, since the second ReadFile below replaces both the error text and the scene.
        const std::string error = oneLine(importer.GetErrorString());
        problem = error == "std::bad_alloc" ? "Assimp ran out of memory reading it" : "Assimp cannot read it: " + error;
        // A file of points alone fails the processing: read as it is, it
        // says so.
        const aiScene* plain = importer.ReadFile(path, 0);
        // The second reading can change only the message, not the outcome: if it fails too, or
        // finds a face, the first error stands.
        if (plain != nullptr) {
            std::size_t faces = 0, vertices = 0;
            for (unsigned m = 0; m < plain->mNumMeshes; ++m) {
                faces += plain->mMeshes[m]->mNumFaces;
                vertices += plain->mMeshes[m]->mNumVertices;
            }
            if (faces == 0)
                problem = "no faces: " + std::to_string(vertices) + " points and 0 lines, no triangle";
        }
        return false;
    }

    // Every mesh's vertices one after another, its faces' indices moved with them.
    std::size_t vertexCount = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        vertexCount += scene->mMeshes[m]->mNumVertices;
    // Triangles hold 32-bit indices into the joined vertex list, so the whole list has to be
    // countable in 32 bits.
    if (vertexCount > std::size_t(UINT32_MAX)) {
        problem = "more than " + std::to_string(UINT32_MAX) + " vertices";
        return false;
    }
    std::vector<float> vertices;
    std::vector<std::uint32_t> triangles;
    std::vector<std::uint32_t> materialOf;
    vertices.reserve(3 * vertexCount);
    std::size_t triangleCount = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* part = scene->mMeshes[m];
        // Only faces with three indices count towards the limit; the comparison adds 1 or 0.
        for (unsigned f = 0; f < part->mNumFaces; ++f)
            triangleCount += part->mFaces[f].mNumIndices == 3;
    }
    if (triangleCount > limit) {
        problem = std::to_string(triangleCount) + " triangles, more than the " + std::to_string(limit) +
                  " a model may have";
        return false;
    }
    triangles.reserve(3 * triangleCount);
    materialOf.reserve(triangleCount);

    // One material per material of the file that a mesh uses.
    std::vector<int> placeOfMaterial(scene->mNumMaterials, -1);
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* part = scene->mMeshes[m];
        // The number of vertices already copied, which is added to this mesh's own indices: after
        // a first mesh of 100 vertices, index 4 of the second becomes 104.
        const std::uint32_t first = std::uint32_t(vertices.size() / 3);
        for (unsigned v = 0; v < part->mNumVertices; ++v) {
            vertices.push_back(part->mVertices[v].x);
            vertices.push_back(part->mVertices[v].y);
            vertices.push_back(part->mVertices[v].z);
        }
        std::uint32_t place = 0;
        bool placed = false;
        for (unsigned f = 0; f < part->mNumFaces; ++f) {
            const aiFace& face = part->mFaces[f];
            if (face.mNumIndices == 1) {
                ++mesh.points;
                continue;
            }
            if (face.mNumIndices == 2) {
                ++mesh.lines;
                continue;
            }
            if (face.mNumIndices != 3)
                continue;  // triangulation leaves none
            // Looked up at the mesh's first triangle rather than before the loop, so a mesh of
            // points and lines alone adds no material. A mesh has one material, so place then
            // holds for the rest of its faces.
            if (!placed) {
                // A reference, so that setting it records the place for later meshes with the same
                // material. -1 means that no triangle has used the material yet.
                int& known = placeOfMaterial[part->mMaterialIndex];
                if (known < 0) {
                    aiColor4D diffuse;
                    const aiMaterial* material = scene->mMaterials[part->mMaterialIndex];
                    // Taken before the push_back below, so it is the index of the entry about to
                    // be added.
                    known = int(mesh.materials.size());
                    // Assimp gives a file without materials one of its own, unnamed
                    // or with its default name, which is not the file's.
                    aiString name;
                    const bool own = material->Get(AI_MATKEY_NAME, name) != aiReturn_SUCCESS || name.length == 0 ||
                                     std::strcmp(name.C_Str(), AI_DEFAULT_MATERIAL_NAME) == 0;
                    if (!own && material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse) == aiReturn_SUCCESS)
                        mesh.materials.push_back(modelMaterial(CColour(diffuse.r, diffuse.g, diffuse.b)));
                    else
                        mesh.materials.push_back(fenceMaterial);
                }
                place = std::uint32_t(known);
                placed = true;
            }
            for (int c = 0; c < 3; ++c) {
                // Compared with this mesh's own count before first is added: afterwards a bad
                // index could land among the next mesh's vertices and go unnoticed.
                if (face.mIndices[c] >= part->mNumVertices) {
                    problem = "a face names a vertex that is not there";
                    return false;
                }
                triangles.push_back(first + face.mIndices[c]);
            }
            // Pushed once for every three indices, which keeps materialOf[k] the material of the
            // triangle at 3 * k.
            materialOf.push_back(place);
        }
    }
    if (triangles.empty()) {
        problem = "no faces: " + std::to_string(mesh.points) + " points and " + std::to_string(mesh.lines) +
                  " lines, no triangle";
        return false;
    }
    // place filters the triangles and their material indices but leaves mesh.materials alone, so a
    // material whose triangles were all dropped stays in the list and the indices remain valid.
    if (!mesh.place(std::move(vertices), triangles, materialOf)) {
        problem = "no triangle left: " + std::to_string(mesh.degenerate) + " degenerate and " +
                  std::to_string(mesh.nonFinite) + " non-finite triangles dropped";
        return false;
    }
    return true;
}
