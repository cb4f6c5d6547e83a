#pragma once

#include "display/camera.h"
#include "maths/vec3df.h"

struct CModelMesh;

// The view a model gets unless told otherwise: the window's start view's
// direction, aimed at the centre of the model's box, from as far as puts the
// whole box (its bounding sphere) inside the field of view across and down
// an image of that aspect (width / height).
CCamera modelCamera(const CModelMesh& mesh, float fieldOfView, float aspect);

// A far light over the camera's shoulder: from the box's centre towards the
// eye, up and to the right as the camera sees it (w + 3/4 v + 1/2 u),
// 10^6 away as the fence's light is, so that the faces turned to the camera
// are lit and the model's shadow falls on the floor behind it.
CVec3df modelLight(const CModelMesh& mesh, const CCamera& camera);

// The centre of the model's box.
CVec3df modelCentre(const CModelMesh& mesh);
