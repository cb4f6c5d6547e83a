#pragma once

#include <string>

#include "batch/options/batchSettings.h"
#include "batch/options/treeSetting.h"
#include "display/camera.h"
#include "maths/vec3df.h"

// The camera a setting's frames are traced from: --eye, --look-at and --fov
// where given; otherwise a built-in scene's start view, and a model's view
// fitted to its box (modelCamera), looking at its centre.
CCamera settingCamera(const CTreeSetting& setting, const CBatchSettings& settings);

// Where a setting's light stands: --light where given; otherwise the fence's
// far light for a built-in scene, and a light over the camera's shoulder for
// a model (modelLight).
CVec3df settingLight(const CTreeSetting& setting, const CBatchSettings& settings);

// Why a camera cannot look from eye to lookAt: the same point, or straight
// up or down, where no direction is right; "" when it can.
std::string viewProblem(const CVec3df& eye, const CVec3df& lookAt);

// Why the views that --eye, --look-at and --fov make cannot be, for the
// built-in scenes or a model; "" when they can, with settings.camera set to
// the built-in scenes' view.
std::string viewsProblem(CBatchSettings& settings);
