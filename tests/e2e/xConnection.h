#pragma once

#include <string>

#include "support/childProcess.h"
#include "display/image.h"

// Xlib stays out of the tests: its macros (None, True, Status...) clash with
// other headers. These are its Display and its Window.
struct _XDisplay;
using CXWindow = unsigned long;

// Where a window is on the screen and how large it is, border excluded.
struct CWindowGeometry {
    int x = 0;  // of its top-left pixel, in root coordinates
    int y = 0;
    int width = 0;
    int height = 0;
};

// The test's own client of an X server: it looks at windows as a person would
// (title, place, size, pixels) and acts on them as a window manager would.
class CXConnection {
public:
    explicit CXConnection(const std::string& displayName);
    ~CXConnection();
    CXConnection(const CXConnection&) = delete;
    CXConnection& operator=(const CXConnection&) = delete;

    _XDisplay* display() const { return connection; }

    // A window titled `title` (_NET_WM_NAME or WM_NAME) anywhere below the root, or 0.
    CXWindow findWindow(const std::string& title);

    // Waits for a window titled `title` to be mapped and viewable; 0 on timeout.
    CXWindow waitForWindow(const std::string& title, CTimeout timeout);

    // Width and height 0 if the window is gone.
    CWindowGeometry geometry(CXWindow window);

    // The window's pixels as the screen shows them, top row first, each channel
    // taken out through the visual's masks; an empty image if it is not viewable.
    CImage capture(CXWindow window);

    // Captures until two captures a while apart agree, so that drawing the
    // program has sent but the server has not yet carried out is included.
    CImage captureSettled(CXWindow window, CTimeout timeout);

    // Resizes the window; its program is told through ConfigureNotify and Expose.
    void resize(CXWindow window, int width, int height);

    // Has the server send the window an Expose for its whole area, a display
    // event for its program, without changing its contents.
    void requestRedraw(CXWindow window);

    // Types the key that makes `keysym` (an X keysym such as 'v', '+' or
    // 0xff1b for Escape) into the window, as a person at the keyboard does:
    // the window gets the focus, and Shift is held for a key's second symbol.
    void typeKey(CXWindow window, unsigned long keysym);

    // While the server is grabbed it serves this connection only: any other
    // client blocks at its first request, before it can make a window.
    void grabServer();
    void ungrabServer();

    // From now on, counts the windows that any client creates at the top level.
    void watchTopLevelWindows();
    int topLevelWindowsCreated();

private:
    _XDisplay* connection = nullptr;
    int windowsCreated = 0;
};
