/*
 * Keeps the process's models in one list and makes a model's scene kind out of its place there:
 * firstModelKind plus the index. Entries are therefore only appended, as removing or reordering
 * them would change what a kind already handed out means. The list has no lock.
 */
#include "scenes/modelScenes.h"

#include <vector>

#include "scenes/modelMesh.h"

namespace {

// Models are numbered after the built-in scenes, with room for more of them.
constexpr int firstModelKind = 16;

std::vector<std::shared_ptr<const CModelMesh>>& models()
{
    static std::vector<std::shared_ptr<const CModelMesh>> all;
    return all;
}

bool nameTaken(const std::string& name)
{
    CSceneKind any;
    return sceneKindNamed(name, any);
}

}  // namespace

CSceneKind addModelScene(std::shared_ptr<CModelMesh> mesh)
{
    CSceneKind kind;
    // Paths are compared as text, so "a.ply" and "./a.ply" become two models. For a known path the
    // new mesh is discarded.
    if (modelSceneOfPath(mesh->path, kind))
        return kind;
    std::string name = mesh->name;
    // Tries suffixes from 2 until one is free: with "engine" and "engine-2" taken, the next is
    // "engine-3".
    for (int k = 2; nameTaken(name); ++k)
        name = mesh->name + "-" + std::to_string(k);
    mesh->name = name;
    models().push_back(std::move(mesh));
    // The size already includes the new model, hence the - 1: the first model gets kind 16.
    return CSceneKind(firstModelKind + int(models().size()) - 1);
}

bool modelSceneOfPath(const std::string& path, CSceneKind& kind)
{
    for (std::size_t k = 0; k < models().size(); ++k)
        if (models()[k]->path == path) {
            kind = CSceneKind(firstModelKind + int(k));
            return true;
        }
    return false;
}

bool modelSceneNamed(const std::string& name, CSceneKind& kind)
{
    for (std::size_t k = 0; k < models().size(); ++k)
        if (models()[k]->name == name) {
            kind = CSceneKind(firstModelKind + int(k));
            return true;
        }
    return false;
}

const CModelMesh* modelOfScene(CSceneKind kind)
{
    // Signed, so that a kind below firstModelKind gives a negative index and returns null.
    const long k = long(kind) - firstModelKind;
    if (k < 0 || k >= long(models().size()))
        return nullptr;
    return models()[std::size_t(k)].get();
}
