#pragma once

class CRayTracer;

// The tracer that every image is traced with; set once at start-up.
extern CRayTracer* rayTracer;

// The GLUT display callback: traces and draws the whole window again.
void display();
