#pragma once

#include <string>

#include "support/childProcess.h"

// A private X server (Xvfb) on the first free display number: one 1280x1024
// screen of depth 24, no network listener and no window manager, so windows
// sit exactly where their programs put them. Stopped when the object goes.
class CVirtualDisplay {
public:
    CVirtualDisplay();

    // The value for DISPLAY, such as ":3".
    const std::string& name() const { return displayName; }

private:
    CChildProcess server;
    std::string displayName;
};
