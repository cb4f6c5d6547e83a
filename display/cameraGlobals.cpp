#include "display/camera.h"

namespace {

// The fixed view: from above the near end of the fence, looking along it. A
// function, so that other files' start-up may take it before this one's.
struct CStartView {
    CVec3df eye;
    CVec3df lookAt;
    float fieldOfView;
};
CStartView startView() { return {CVec3df(4.0f, 8.0f, 12.0f), CVec3df(-10.0f, 0.0f, -50.0f), 35.0f}; }

}  // namespace

CCamera startCamera()
{
    const CStartView view = startView();
    return CCamera(view.eye, view.lookAt, view.fieldOfView);
}

CVec3df eyePoint(startView().eye);
CVec3df lookAtPoint(startView().lookAt);
float fieldOfView = startView().fieldOfView;
CCamera camera(eyePoint, lookAtPoint, fieldOfView);
