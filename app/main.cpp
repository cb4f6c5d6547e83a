#include <GL/glut.h>
#include <signal.h>

#include <climits>
#include <iostream>
#include <new>

#include "process/commandLineNumber.h"
#include "app/display.h"
#include "app/displayMessage.h"
#include "scenes/fenceScene.h"
#include "process/addressLimit.h"
#include "output/interruptCleanup.h"
#include "app/missingDisplay.h"
#include "app/scene.h"
#include "process/standardStreams.h"
#include "bsp/deepStackThread.h"
#include "bsp/treeTooLarge.h"
#include "display/windowDrawing.h"
#include "maths/fatalError.h"

namespace {

int runWindow(int argc, char** argv)
{
    if (argc != 4 && argc != 1) {
        std::cout << "Usage: RayTracer numFenceElements maxNumObjInLeaf maxTreeDepth\n";
        return -1;
    }

    int numFenceElements = 500;
    int maxNumObjInLeaf = 5;
    int maxTreeDepth = 20;
    if (argc == 4) {
        // The fence's limits lie within the int range, so its check below also names them for a number beyond it.
        numFenceElements = readClampedCommandLineNumber(argv[1]);
        const struct {
            const char* name;
            const char* text;
            int& value;
        } numbers[] = {
            {"maxNumObjInLeaf", argv[2], maxNumObjInLeaf},
            {"maxTreeDepth", argv[3], maxTreeDepth},
        };
        for (const auto& number : numbers) {
            const std::string problem = readCommandLineValue(number.name, number.text, INT_MIN, INT_MAX, number.value);
            if (!problem.empty())
                displayMessage(MSG_ERROR, "%s", problem.c_str());
        }
    }

    const std::string fenceProblem = fenceElementsProblem(numFenceElements);
    if (!fenceProblem.empty())
        displayMessage(MSG_ERROR, "%s", fenceProblem.c_str());
    try {
        // Never freed at exit: the process ends with it, and freeing a large tree takes seconds.
        rayTracer = buildScene(numFenceElements, maxNumObjInLeaf, maxTreeDepth);
        showSetting({numFenceElements, maxNumObjInLeaf, maxTreeDepth});
    } catch (const CTreeTooLarge& tooLarge) {
        displayMessage(MSG_ERROR, "%s", tooLarge.what());
    } catch (const std::bad_alloc&) {
        displayMessage(MSG_ERROR, "out of memory while building the BSP tree");
    } catch (const CFatalError& fatal) {
        displayMessage(MSG_ERROR, "%s", fatal.what());
    }

    const std::string noDisplay = missingDisplay();
    if (!noDisplay.empty()) {
        const CWindowSetting setting{numFenceElements, maxNumObjInLeaf, maxTreeDepth};
        displayMessage(MSG_ERROR, "%s", missingDisplayText(noDisplay, setting, argc == 4).c_str());
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(300, 200);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Corvel Ray Tracer");
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    keepColoursExact();
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboard);
    glutReshapeFunc(reshape);
    glutMainLoop();
    return 0;
}

}  // namespace

// The tree is built and walked on a thread whose stack holds the deepest
// tree, whatever the stack limit; GLUT and GL run on that thread alone.
int main(int argc, char** argv)
{
    reserveStandardStreams();
    // Before any other thread starts: a saved view being written when the
    // program is stopped leaves no temporary behind.
    installInterruptCleanup();
    shareAllocatorUnderAddressLimit();
    // A save past a file size limit is a failed write to report, not an end
    // by SIGXFSZ with its temporary left behind.
    signal(SIGXFSZ, SIG_IGN);
    int status = 0;
    runOnDeepStack([&] { status = runWindow(argc, argv); });
    return status;
}
