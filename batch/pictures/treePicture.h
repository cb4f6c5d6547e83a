#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/pictures/cairoCanvas.h"
#include "batch/options/treeView.h"
#include "bsp/treeCells.h"

class CCamera;
class CObject;
class CVec3df;

// One tree of a tree picture: the name of the rule that built it and its
// cells, as treeCells gives them.
struct CRuleTree {
    std::string rule;
    std::vector<CTreeCell> cells;
};

// What a tree picture shows of a scene, taken while its tree stands: the
// box of the world in view (the scene box, or what the camera sees) with the
// camera, and the boxes of the objects in it. Every tree of one scene shares it.
struct CTreeScene {
    double zmin = 0.0, zmax = 0.0, xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    std::vector<CBoundingBox> objects;
    std::string viewNote;  // what the view shows, where the view asked for does not say it
};

// The nearest hit's distance along the ray from the camera's eye in
// direction, as the pixel loop finds it; false when there is none.
using CEyeRayHit = std::function<bool(const CVec3df& direction, float& t)>;

// The scene of the objects in sceneBox for a picture from camera, for an
// image of imageWidth x imageHeight, in the view asked for; the camera's view
// is found by tracing rays with eyeRayHit.
CTreeScene treeScene(const CBoundingBox& sceneBox, const CEyeRayHit& eyeRayHit, const CObject* objects,
                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view);

// Trees of one scene seen from above, the x-z plane with distance along the
// fence to the right, and under that from the side, the z-y plane from +x on
// the same columns of z with y up: every leaf's cell as a rectangle filled by
// how many objects it lists (where cells lie over one another in a view, the
// nearest that lists an object shows, empty cells seen through: the highest
// from above, the one nearest +x from the side), the objects' outlines over them, the camera and its field
// of view, across from above and up from the side; axes in world units, a
// scale bar and a legend. Several trees are rows under their rules' names, on
// one fill scale.
// Check problem() on the result.
std::unique_ptr<CCanvas> treePicture(const CTreeScene& scene, const std::vector<CRuleTree>& trees,
                                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view,
                                     const std::string& settingText);

// Every cell as comma-separated values with a header line: its box and the
// objects it lists, one line per leaf.
std::string treeCellsCsv(const std::vector<CTreeCell>& cells);
