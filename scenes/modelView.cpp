/*
 * Derives a model's default camera and light from its placed box, so CModelMesh::place must have
 * filled sceneBox. The light is worked out from the camera's axes and therefore follows whichever
 * view is chosen.
 */
#include "scenes/modelView.h"

#include <algorithm>
#include <cmath>

#include "scenes/modelMesh.h"

CVec3df modelCentre(const CModelMesh& mesh)
{
    const float* b = mesh.sceneBox;
    return CVec3df(0.5f * (b[0] + b[1]), 0.5f * (b[2] + b[3]), 0.5f * (b[4] + b[5]));
}

CCamera modelCamera(const CModelMesh& mesh, float fieldOfView, float aspect)
{
    const CCamera start = startCamera();
    const float* b = mesh.sceneBox;
    const double dx = double(b[1]) - b[0], dy = double(b[3]) - b[2], dz = double(b[5]) - b[4];
    const double radius = 0.5 * std::sqrt(dx * dx + dy * dy + dz * dz);
    const double down = 0.5 * double(fieldOfView) * M_PI / 180.0;
    // The image's width grows with the tangent, not the angle: 30 degrees down at aspect 2 gives
    // about 49 across, not 60.
    const double across = std::atan(std::tan(down) * double(aspect));
    // A sphere touches the edge of the view at radius / sin(half angle), and the narrower angle
    // decides: radius 10 at 30 degrees gives 20.
    const double distance = radius / std::sin(std::min(down, across));
    const CVec3df centre = modelCentre(mesh);
    const CVec3df eye = centre + start.w * float(distance);
    return CCamera(eye, centre, fieldOfView);
}

CVec3df modelLight(const CModelMesh& mesh, const CCamera& camera)
{
    const CVec3df towards = ((camera.w + camera.v * 0.75f) + camera.u * 0.5f).normalise();
    return modelCentre(mesh) + towards * 1.0e6f;
}
