#include "app/display.h"

#include <GL/glut.h>

#include "display/camera.h"

CRayTracer* rayTracer = nullptr;

void display()
{
    glClear(GL_COLOR_BUFFER_BIT);
    camera.render(rayTracer);
    glFlush();
}
