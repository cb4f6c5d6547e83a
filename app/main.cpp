#include <GL/glut.h>

#include <cstdlib>
#include <iostream>

#include "app/display.h"
#include "app/scene.h"

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 1) {
        std::cout << "Usage: RayTracer numFenceElements maxNumObjInLeaf maxTreeDepth\n";
        return -1;
    }

    int numFenceElements = 500;
    int maxNumObjInLeaf = 5;
    int maxTreeDepth = 20;
    if (argc == 4) {
        numFenceElements = std::atoi(argv[1]);
        maxNumObjInLeaf = std::atoi(argv[2]);
        maxTreeDepth = std::atoi(argv[3]);
    }

    checkFenceElements(numFenceElements);
    rayTracer = buildScene(numFenceElements, maxNumObjInLeaf, maxTreeDepth);

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
    glutInitWindowSize(300, 200);
    glutInitWindowPosition(100, 100);
    glutCreateWindow("Corvel Ray Tracer");
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glColor3f(0.0f, 0.0f, 0.0f);
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
