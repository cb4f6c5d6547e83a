#include "app/display.h"

#include <GL/glut.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#include "app/displayMessage.h"
#include "app/displayWatch.h"
#include "app/scene.h"
#include "output/pngWriter.h"
#include "output/progressLine.h"
#include "output/quotedText.h"
#include "app/windowFit.h"
#include "bsp/treeTooLarge.h"
#include "bsp/usableThreads.h"
#include "display/camera.h"
#include "display/costMap.h"
#include "display/frameStatistics.h"
#include "display/offscreenRenderer.h"
#include "display/windowDrawing.h"
#include "maths/fatalError.h"

namespace {

// What the window last drew, for `s`: the image and what it shows.
struct CShownImage {
    CImage image;
    CWindowSetting setting;
    CWindowView view = CWindowView::shaded;
};

struct CWindowState {
    CWindowSetting setting;  // the one rayTracer was built with
    CWindowView view = CWindowView::shaded;
    bool overlay = false;
    double frameMilliseconds = 0.0;  // of the last frame
    CShownImage shown;
};

CWindowState window;

// One line on the error stream, after what the output stream holds so far.
void note(const std::string& text)
{
    std::cout.flush();
    std::cerr << "RayTracer: " + text + "\n" << std::flush;
}

// Drawn on a terminal only, as the batch tool draws it.
CProgressLine& progressLine()
{
    static CProgressLine line(STDERR_FILENO, isatty(STDERR_FILENO) == 1);
    return line;
}

std::string sizeText(int width, int height) { return std::to_string(width) + "x" + std::to_string(height); }

std::string shortSetting(const CWindowSetting& setting)
{
    return "fence " + std::to_string(setting.numFenceElements) + " leaf " + std::to_string(setting.maxNumObjInLeaf) +
           " depth " + std::to_string(setting.maxTreeDepth);
}

CWindowFit fitted(int width, int height)
{
    GLint most[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, most);
    return fitWindow(width, height, most[0], most[1], windowPixelBudget());
}

// The shaded image, traced by the window's pixel loop straight into GL points.
bool traceShaded(int width, int height, CDisplayWatch& watch, CImage& kept, CFrameStatistics& statistics)
{
    CWindowFrame frame;
    frame.width = width;
    frame.height = height;
    frame.kept = &kept;
    frame.rowsDone = progressLine().rowsDone();
    frame.stop = [&watch] { return watch.lost(); };
    if (!camera.render(rayTracer, frame))
        return false;
    statistics = frameStatistics();
    return true;
}

// A cost view: the same pixel loop keeping each pixel's counts, on every
// core, then their map drawn as the window draws an image.
bool traceCost(int width, int height, CDisplayWatch& watch, CImage& kept, CFrameStatistics& statistics)
{
    CRayTracer* tracer = rayTracer;
    const CRowTracer rows = [&](const CFrame& frame, int firstRow, int endRow, CPixelSink& sink) {
        if (!watch.lost())
            camera.traceRows(frame, tracer, firstRow, endRow, sink);
    };
    const int threads = usableThreads();
    const CRendering rendering = renderBand(camera, rows, CBand::wholeFrame(width, height), threads,
                                            CPixelCounting::on, progressLine().rowsDone());
    if (watch.lost())
        return false;
    statistics = rendering.statistics;
    const CCostCounter counter = window.view == CWindowView::leafVisits ? CCostCounter::leafsVisited
                                                                          : CCostCounter::intersectionTests;
    kept = costMap(rendering.counts, counter, CCountScale::logarithmic);
    drawImage(kept);
    return true;
}

void rebuild(const CWindowSetting& setting)
{
    CRayTracer* built = nullptr;
    std::string failure;
    try {
        built = buildScene(setting.numFenceElements, setting.maxNumObjInLeaf, setting.maxTreeDepth);
    } catch (const CTreeTooLarge& tooLarge) {
        failure = tooLarge.what();
    } catch (const std::bad_alloc&) {
        failure = "out of memory while building the BSP tree";
    } catch (const CFatalError& fatal) {
        displayMessage(MSG_ERROR, "%s", fatal.what());
    }
    if (built == nullptr) {
        note(failure + "; the window keeps " + settingText(window.setting));
        return;
    }
    freeScene(rayTracer);
    rayTracer = built;
    window.setting = setting;
    glutPostRedisplay();
}

void save()
{
    const CShownImage& shown = window.shown;
    if (shown.image.rgb.empty()) {
        note("nothing to save yet: the window has not drawn an image");
        return;
    }
    const std::string name = savedViewName(shown.setting, shown.view);
    const std::string problem = writePng(name, shown.image);
    if (!problem.empty()) {
        note(problem);
        return;
    }
    char folder[PATH_MAX];
    const std::string where = getcwd(folder, sizeof folder) != nullptr ? std::string(folder) + "/" + name : name;
    note("wrote " + escaped(where) + " (" + sizeText(shown.image.width, shown.image.height) + ")");
}

}  // namespace

void showSetting(const CWindowSetting& setting) { window.setting = setting; }

void display()
{
    const int width = glutGet(GLUT_WINDOW_WIDTH);
    const int height = glutGet(GLUT_WINDOW_HEIGHT);
    // A window too large is being made smaller (see reshape); GL drivers fail
    // on drawables that large, so nothing is drawn until it is.
    if (!fitted(width, height).reason.empty())
        return;

    glClear(GL_COLOR_BUFFER_BIT);
    CDisplayWatch watch;
    CProgressLine& progress = progressLine();
    progress.setLabel(shortSetting(window.setting));
    progress.beginFrame(1, 1, height);
    const auto start = std::chrono::steady_clock::now();
    CImage kept;
    CFrameStatistics statistics;
    bool traced = false;
    // No exception may leave through GLUT's C frames: memory running out or a
    // fatal error while tracing ends the program with a message, as it does
    // while building.
    try {
        traced = window.view == CWindowView::shaded ? traceShaded(width, height, watch, kept, statistics)
                                                    : traceCost(width, height, watch, kept, statistics);
    } catch (const std::bad_alloc&) {
        progress.endFrame();
        displayMessage(MSG_ERROR, "out of memory while tracing the image");
    } catch (const CFatalError& fatal) {
        progress.endFrame();
        displayMessage(MSG_ERROR, "%s", fatal.what());
    }
    progress.endFrame();
    if (!traced) {
        CDisplayWatch::endQuietlyOnFailure();
        displayMessage(MSG_ERROR, "RayTracer: the X display went away while the image was traced\n");
    }
    window.frameMilliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    printFrameReport(std::cout, statistics);
    window.shown = {std::move(kept), window.setting, window.view};

    if (window.overlay) {
        char frameTime[64];
        std::snprintf(frameTime, sizeof frameTime, "frame %.1f ms", window.frameMilliseconds);
        drawOverlay({shortSetting(window.setting), viewTitle(window.view), frameTime}, width, height);
    }
    glFlush();
}

void keyboard(unsigned char key, int, int)
{
    const CKeyCommand command = keyCommand(key, window.setting);
    switch (command.action) {
    case CKeyAction::rebuild: rebuild(command.setting); break;
    case CKeyAction::refused: note(command.message); break;
    case CKeyAction::nextView:
        window.view = nextView(window.view);
        glutPostRedisplay();
        break;
    case CKeyAction::save: save(); break;
    case CKeyAction::toggleOverlay:
        window.overlay = !window.overlay;
        glutPostRedisplay();
        break;
    case CKeyAction::help: std::cout << keyHelp() << std::flush; break;
    case CKeyAction::quit:
        // Ends at once: taking down the GL driver and freeing a tree of
        // millions of leaves would only cost time.
        std::cout.flush();
        std::fflush(nullptr);
        std::_Exit(0);
    case CKeyAction::none: break;
    }
}

void reshape(int width, int height)
{
    const CWindowFit fit = fitted(width, height);
    if (fit.reason.empty()) {
        glViewport(0, 0, width, height);
        return;
    }
    note("a " + sizeText(width, height) + " window is more than can be traced (" + fit.reason + "); it is made " +
         sizeText(fit.width, fit.height));
    glutReshapeWindow(fit.width, fit.height);
}
