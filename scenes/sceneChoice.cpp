/*
 * Turns a scene kind into its name, the wording of its count and its chain of objects, and a name
 * back into a kind. The lookups scan one table first and ask the model scenes next, so a table
 * name wins over an equal model name. Building goes by a switch instead, so a kind added to the
 * table needs its own case there too.
 */
#include "scenes/sceneChoice.h"

#include "scenes/clusterScene.h"
#include "scenes/scatterScene.h"
#include "scenes/fence.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"

namespace {

// Every scene's names, in one place: a new scene adds its row.
const struct {
    CSceneKind kind;
    const char* name;
    CSceneCount count;
} sceneNames[] = {
    {CSceneKind::fence, "fence", {"panels", "numFenceElements", "fence", 'f'}},
    {CSceneKind::scatter, "scatter", {"squares", "squares", "squares", 's'}},
    {CSceneKind::clusters, "clusters", {"squares", "squares", "squares", 's'}},
};

}  // namespace

const char* sceneKindName(CSceneKind kind)
{
    for (const auto& entry : sceneNames)
        if (entry.kind == kind)
            return entry.name;
    // The pointer is into the model's own string, so it holds only while that name stays alive and
    // unchanged.
    if (const CModelMesh* model = modelOfScene(kind))
        return model->name.c_str();
    return "";
}

// What a model's count counts.
const CSceneCount modelCount = {"triangles", "triangles", "triangles", 't'};

const CSceneCount& sceneCount(CSceneKind kind)
{
    for (const auto& entry : sceneNames)
        if (entry.kind == kind)
            return entry.count;
    if (modelOfScene(kind) != nullptr)
        return modelCount;
    // A kind found in neither place gets the first row's wording, so the fence must stay first.
    return sceneNames[0].count;
}

bool sceneKindNamed(const std::string& name, CSceneKind& kind)
{
    for (const auto& entry : sceneNames)
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    return modelSceneNamed(name, kind);
}

CObject* buildSceneChain(const CSceneChoice& choice)
{
    switch (choice.kind) {
    case CSceneKind::scatter:
        return buildScatter(choice.count, choice.seed);
    case CSceneKind::clusters:
        return buildClusters(choice.count, choice.seed);
    case CSceneKind::fence:
        break;
    }
    // A model's chain comes from its mesh alone: count and seed are not passed on.
    if (const CModelMesh* model = modelOfScene(choice.kind))
        return buildModelChain(*model);
    return buildFence(choice.count);
}
