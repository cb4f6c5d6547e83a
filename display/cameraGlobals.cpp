#include "display/camera.h"

// The fixed view: from above the near end of the fence, looking along it.
CVec3df eyePoint(4.0f, 8.0f, 12.0f);
CVec3df lookAtPoint(-10.0f, 0.0f, -50.0f);
float fieldOfView = 35.0f;
CCamera camera(eyePoint, lookAtPoint, fieldOfView);
