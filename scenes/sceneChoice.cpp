#include "scenes/sceneChoice.h"

#include "scenes/clusterScene.h"
#include "scenes/scatterScene.h"
#include "scenes/fence.h"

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
    return "";
}

bool sceneKindNamed(const std::string& name, CSceneKind& kind)
{
    for (const auto& entry : sceneNames)
        if (name == entry.name) {
            kind = entry.kind;
            return true;
        }
    return false;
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
    return buildFence(choice.count);
}
