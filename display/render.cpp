#include <GL/glut.h>

#include <iostream>

#include "display/camera.h"
#include "display/frameStatistics.h"

namespace {

// Draws each pixel as one GL point, a glBegin/glEnd pair per row.
class CGLPointSink : public CPixelSink {
public:
    void beginRow(int) override { glBegin(GL_POINTS); }

    void pixel(int column, int row, const CColour& colour) override
    {
        glColor3fv(&colour.r);
        // At the pixel's centre: a point on the pixel's corner falls on a boundary,
        // and drivers disagree about which of the four pixels it fills.
        glVertex2f(float(column) + 0.5f, float(row) + 0.5f);
    }

    void endRow(int) override { glEnd(); }
};

}  // namespace

void CCamera::render(CRayTracer* tracer)
{
    resetFrameStatistics();

    const CFrame frame = makeFrame(fov, glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT));

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, double(frame.cols), 0.0, double(frame.rows));
    glDisable(GL_LIGHTING);

    CGLPointSink sink;
    traceRows(frame, tracer, 0, frame.rows, sink);

    printFrameReport(std::cout, frameStatistics());
}
