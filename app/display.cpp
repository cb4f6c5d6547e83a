#include "app/display.h"

#include <GL/glut.h>

#include <new>

#include "app/displayMessage.h"
#include "display/camera.h"

CRayTracer* rayTracer = nullptr;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    // No exception may leave through GLUT's C frames: memory running out while
    // tracing ends the program with a message, as it does while building.
    try {
        camera.render(rayTracer);
    } catch (const std::bad_alloc&) {
        displayMessage(MSG_ERROR, "out of memory while tracing the image");
    }
    glFlush();
}
