#pragma once

#include "app/windowKeys.h"

class CFenceScene;

// The window explores one fence scene at a time: start-up hands over the
// scene it built from setting, and the keys replace it.
void showScene(const CWindowSetting& setting, CFenceScene* scene);

// The GLUT callbacks. display traces and draws the whole window again in the
// current view; keyboard carries out a key; reshape keeps the window within
// what can be traced.
void display();
void keyboard(unsigned char key, int x, int y);
void reshape(int width, int height);
