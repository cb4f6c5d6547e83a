#pragma once

#include <memory>
#include <string>
#include <vector>

#include "batch/pictures/cairoCanvas.h"
#include "batch/options/treeView.h"
#include "bsp/treeCells.h"

class CCamera;
class CObject;
class CRayTracer;

// The tree seen from above, the x-z plane with distance along the fence to the
// right: every leaf's cell as a rectangle filled by how many objects it lists
// (where cells lie above one another, the fullest shows), the objects' outlines
// over them, the camera and its horizontal field of view for an image of
// imageWidth x imageHeight, axes in world units, a scale bar and a legend.
// cells are the tree's, as treeCells gives them. Check problem() on the result.
std::unique_ptr<CCanvas> treePicture(CRayTracer& tracer, const std::vector<CTreeCell>& cells, const CObject* objects,
                                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view,
                                     const std::string& settingText);

// Every cell as comma-separated values with a header line: its box and the
// objects it lists, one line per leaf.
std::string treeCellsCsv(const std::vector<CTreeCell>& cells);
