/*
 * Turns scene kinds into names and back, and builds the objects of a chosen scene. The kinds in
 * the table or the switch are tried first, and the model scenes are asked after them.
 */
#include "app/sceneChoice.h"

#include "app/clusterScene.h"
#include "app/scatterScene.h"
#include "app/scene.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"

namespace {

const struct {
    CSceneKind kind;
    const char* name;
} sceneNames[] = {{CSceneKind::fence, "fence"}, {CSceneKind::scatter, "scatter"}, {CSceneKind::clusters, "clusters"}};

}  // namespace

const char* sceneKindName(CSceneKind kind)
{
    for (const auto& entry : sceneNames)
        if (entry.kind == kind)
            return entry.name;
    if (const CModelMesh* model = modelOfScene(kind))
        return model->name.c_str();
    // Neither in the table nor a model: the name is empty, not null.
    return "";
}

bool sceneKindNamed(const std::string& name, CSceneKind& kind)
{
    for (const auto& entry : sceneNames)
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    // Reached only when the table has no such name, so a table name wins over a model's.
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
    // A model takes neither count nor seed. The fence, and a kind without a model, end at
    // buildFence.
    if (const CModelMesh* model = modelOfScene(choice.kind))
        return buildModelChain(*model);
    return buildFence(choice.count);
}
