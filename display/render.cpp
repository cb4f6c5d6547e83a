#include <GL/glut.h>

#include "display/camera.h"
#include "display/frameStatistics.h"
#include "display/windowDrawing.h"

namespace {

// A pixel's GL point, at the pixel's centre: a point on the pixel's corner
// falls on a boundary, and drivers disagree about which of the four pixels it
// fills.
void pixelPoint(int column, int row) { glVertex2f(float(column) + 0.5f, float(row) + 0.5f); }

// Draws each pixel as one GL point, a glBegin/glEnd pair per row, and keeps
// its colour as the framebuffer stores it when asked to.
class CGLPointSink : public CPixelSink {
public:
    explicit CGLPointSink(CImage* keptImage) : kept(keptImage) {}

    void beginRow(int) override { glBegin(GL_POINTS); }

    void pixel(int column, int row, const CColour& colour) override
    {
        glColor3fv(&colour.r);
        pixelPoint(column, row);
        if (kept != nullptr)
            kept->setPixel(column, row, colour);
    }

    void endRow(int) override { glEnd(); }

private:
    CImage* kept;
};

}  // namespace

// From its second frame on, Mesa's llvmpipe (the default software driver)
// draws the window's points through its linear rasteriser, which stores a
// channel through 8-bit fixed point where the framebuffer otherwise rounds
// to nearest: one level low in some channel (blue, at the defaults, on every
// pixel that shows an object). A colour logic op makes a pipeline ineligible
// for that path, and GL_COPY writes the incoming colour as it is, so every
// frame stores the exact conversion, as softpipe does; the frame time shows
// no cost.
void keepColoursExact()
{
    glEnable(GL_COLOR_LOGIC_OP);
    glLogicOp(GL_COPY);
}

void pixelProjection(int columns, int rows)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(0.0, double(columns), 0.0, double(rows));
    glDisable(GL_LIGHTING);
}

bool CCamera::render(CRayTracer* tracer, const CWindowFrame& target)
{
    resetFrameStatistics();

    const CFrame frame = makeFrame(fov, target.width, target.height);
    pixelProjection(frame.cols, frame.rows);
    if (target.kept != nullptr)
        *target.kept = CImage(frame.cols, frame.rows);

    CGLPointSink sink(target.kept);
    for (int row = 0; row < frame.rows; ++row) {
        traceRows(frame, tracer, row, row + 1, sink);
        if (target.rowsDone != nullptr)
            target.rowsDone->fetch_add(1, std::memory_order_relaxed);
        if (target.stop && target.stop())
            return false;
    }
    return true;
}

void drawImage(const CImage& image)
{
    pixelProjection(image.width, image.height);
    for (int y = 0; y < image.height; ++y) {
        const int row = image.height - 1 - y;
        glBegin(GL_POINTS);
        for (int x = 0; x < image.width; ++x) {
            glColor3ubv(image.pixel(x, y));
            pixelPoint(x, row);
        }
        glEnd();
    }
}
