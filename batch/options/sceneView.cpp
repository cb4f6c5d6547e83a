/*
 * Decides where a setting's frames are seen and lit from, out of the points given by the user and
 * the scene's own defaults. viewsProblem has to run before settingCamera: it checks the views and
 * stores the built-in scenes' view in settings.camera, which settingCamera then returns as it
 * stands. A model's view is instead worked out from its mesh on each call, through modelView when
 * the user set a point, and settingLight passes that same camera on to modelLight.
 */
#include "batch/options/sceneView.h"

#include "scenes/fence.h"
#include "scenes/modelMesh.h"
#include "scenes/modelScenes.h"
#include "scenes/modelView.h"

namespace {

CVec3df pointOr(const std::optional<std::array<float, 3>>& p, const CVec3df& otherwise)
{
    return p ? CVec3df((*p)[0], (*p)[1], (*p)[2]) : otherwise;
}

// A model's eye and the point it looks at, where --eye or --look-at sets one.
void modelView(const CModelMesh& model, const CBatchSettings& settings, float fov, CVec3df& eye, CVec3df& lookAt)
{
    // The casts keep the aspect ratio a fraction: 1920 by 1080 gives about 1.78, where int
    // division would give 1.
    const CCamera fitted = modelCamera(model, fov, float(settings.width) / float(settings.height));
    eye = pointOr(settings.eye, fitted.eye);
    lookAt = pointOr(settings.lookAt, modelCentre(model));
}

}  // namespace

CCamera settingCamera(const CTreeSetting& setting, const CBatchSettings& settings)
{
    const CModelMesh* model = modelOfScene(setting.scene);
    if (model == nullptr)
        return settings.camera;
    const float fov = settings.fov ? *settings.fov : settings.camera.fov;
    if (!settings.eye && !settings.lookAt)
        return modelCamera(*model, fov, float(settings.width) / float(settings.height));
    CVec3df eye, lookAt;
    modelView(*model, settings, fov, eye, lookAt);
    return CCamera(eye, lookAt, fov);
}

CVec3df settingLight(const CTreeSetting& setting, const CBatchSettings& settings)
{
    // The light is known to be set here, so pointOr never takes its fallback.
    if (settings.light)
        return pointOr(settings.light, lightPosition);
    const CModelMesh* model = modelOfScene(setting.scene);
    if (model == nullptr)
        return lightPosition;
    return modelLight(*model, settingCamera(setting, settings));
}

std::string viewProblem(const CVec3df& eye, const CVec3df& lookAt)
{
    float unit[3];
    const CVec3df w = eye - lookAt;
    if (normaliseInDouble(w[0], w[1], w[2], unit) == 0.0)
        return "the eye and the point looked at are the same point";
    if (unit[0] == 0.0f && unit[2] == 0.0f)
        return "the view is straight up or down, where the image has no up";
    return {};
}

// The first problem found is the one returned, and settings.camera changes only when no view has
// one.
std::string viewsProblem(CBatchSettings& settings)
{
    const CCamera start = startCamera();
    const CVec3df eye = pointOr(settings.eye, start.eye);
    const CVec3df lookAt = pointOr(settings.lookAt, lookAtPoint);
    std::string problem = viewProblem(eye, lookAt);
    const float fov = settings.fov ? *settings.fov : start.fov;
    for (const CSceneKind scene : settings.scenes) {
        const CModelMesh* model = modelOfScene(scene);
        // A model with neither point set uses the view fitted to it, which is not checked here.
        if (problem.empty() && model != nullptr && (settings.eye || settings.lookAt)) {
            CVec3df modelEye, modelLookAt;
            modelView(*model, settings, fov, modelEye, modelLookAt);
            problem = viewProblem(modelEye, modelLookAt);
        }
    }
    if (!problem.empty())
        return problem;
    if (settings.eye || settings.lookAt || settings.fov)
        settings.camera = CCamera(eye, lookAt, fov);
    return {};
}
