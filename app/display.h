#pragma once

#include "app/windowKeys.h"

// The window explores one fence scene at a time, the one rayTracer traces
// (app/scene.h): start-up tells the setting it built it from, and the keys
// replace it.
void showSetting(const CWindowSetting& setting);

// The GLUT callbacks. display traces and draws the whole window again in the
// current view; keyboard carries out a key; reshape keeps the window within
// what can be traced.
void display();
void keyboard(unsigned char key, int x, int y);
void reshape(int width, int height);
