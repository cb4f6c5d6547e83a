#pragma once

#include <cstddef>
#include <string>

#include "scenes/modelMesh.h"

// Reads a model file with Assimp into mesh, placed as CModelMesh says:
// polygons triangulated, identical vertices joined, the scene graph's
// transforms applied, points and lines dropped and counted, each triangle
// with its mesh's diffuse colour (or the fence's material where the file
// gives none). False, with mesh unusable, and the reason in problem (one
// line, without the path) when the file cannot be read or leaves no
// triangle; more than limit triangles is such a reason too. Assimp's own log
// stays off unless log is set, when it goes to the error stream.
bool readModelFile(const std::string& path, CModelMesh& mesh, std::string& problem,
                   std::size_t limit = maxModelTriangles, bool log = false);

// The name a model file gives its rows and files: the file name without its
// folder and its last extension ("engine" for "models/engine.glb").
std::string modelStem(const std::string& path);
