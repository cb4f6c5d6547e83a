#pragma once

#include <memory>
#include <string>

#include "scenes/sceneChoice.h"

struct CModelMesh;

// The models this process has read, each a scene kind of its own after the
// built-in ones, so that a model is named, chosen, listed and sent to other
// ranks as a built-in scene is. Added to while the command line is read,
// before any thread traces; only read after that.

// The model's kind: the kind already given to the same path, or a new one,
// named by the mesh's name made unique among the built-in scenes and the
// models before it (a second "engine" becomes "engine-2").
CSceneKind addModelScene(std::shared_ptr<CModelMesh> mesh);

// The kind given to the model read from path, if any; false when none.
bool modelSceneOfPath(const std::string& path, CSceneKind& kind);

// The kind of the model of that name, if any; false when none.
bool modelSceneNamed(const std::string& name, CSceneKind& kind);

// The model of a model kind, or null for a built-in scene.
const CModelMesh* modelOfScene(CSceneKind kind);

inline bool isModelScene(CSceneKind kind) { return modelOfScene(kind) != nullptr; }
