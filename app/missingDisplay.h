#pragma once

#include <string>

#include "app/windowKeys.h"

// Why the X display the window would open on cannot be opened ("DISPLAY is
// not set", or its name), or empty when it opens: asked before GLUT is, whose
// own report would end the program with no word of what to do instead.
std::string missingDisplay();

// The lines RayTracer ends with when `reason` keeps it from its display: the
// reason, how to run it on a virtual display, and the batch tool's command
// that writes the image the window would show. The numbers of `setting` are
// named when they were given on the command line.
std::string missingDisplayText(const std::string& reason, const CWindowSetting& setting, bool settingGiven);
