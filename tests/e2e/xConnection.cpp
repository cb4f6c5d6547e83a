/*
 * Finds, inspects and drives other programs' windows over one Xlib connection that lasts as long
 * as the object. A title leads to a window id through a walk of the window tree, and the other
 * calls take that id. Requests that act on a window or the server end in XSync, since Xlib buffers
 * them and the test could otherwise run on before the server had handled them. Queries on a window
 * that is gone give an empty result, which depends on the error handler the constructor installs.
 */
#include "xConnection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <stdexcept>
#include <thread>
#include <type_traits>

// The header declares the type without Xlib; this stops the build if the two ever part.
static_assert(std::is_same_v<CXWindow, Window>, "CXWindow must be Xlib's Window");

namespace {

using Clock = std::chrono::steady_clock;

// A window may vanish between two queries when its program ends; the query
// then fails on its own and the test carries on.
int ignoreError(Display*, XErrorEvent*) { return 0; }

// Gives an empty text if the property is absent or not made of bytes. The length 1024 is in units
// of 32 bits, so at most 4096 bytes are read.
std::string propertyText(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(display, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    // Xlib allocates the data even when its format is not the one wanted, so it is freed outside
    // the test above.
    if (data != nullptr)
        XFree(data);
    return text;
}

// Searches depth first, a window before its children, and stops at the first match.
Window findTitled(Display* display, Window window, const std::string& title, Atom netWmName)
{
    if (propertyText(display, window, netWmName) == title || propertyText(display, window, XA_WM_NAME) == title)
        return window;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    Window found = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        for (unsigned int i = 0; i < count && found == 0; ++i)
            found = findTitled(display, children[i], title, netWmName);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

// One colour channel of a TrueColor pixel, as its visual lays it out.
struct CChannel {
    unsigned long mask;
    int shift = 0;
    unsigned long maximum = 0;

    explicit CChannel(unsigned long channelMask) : mask(channelMask)
    {
        // A mask without bits would keep the loop below from ending; maximum stays 0 and value()
        // then gives 0.
        if (mask == 0)
            return;
        // For the mask 0xf800 the shift becomes 11 and the maximum 31; for 0x00ff00 they are 8 and
        // 255.
        while (((mask >> shift) & 1ul) == 0)
            ++shift;
        maximum = mask >> shift;
    }

    std::uint8_t value(unsigned long pixel) const
    {
        if (maximum == 0)
            return 0;
        const unsigned long raw = (pixel & mask) >> shift;
        // Scales to 0..255, with half the maximum added to round to nearest: 16 of 31 gives (4080
        // + 15) / 31 = 132, where plain division gives 131. Channels of 8 bits come out unchanged.
        return std::uint8_t((raw * 255 + maximum / 2) / maximum);
    }
};

}  // namespace

CXConnection::CXConnection(const std::string& displayName)
{
    // Xlib's default handler ends the process on a failed request. The replacement holds for the
    // whole process, not just this connection.
    XSetErrorHandler(ignoreError);
    connection = XOpenDisplay(displayName.c_str());
    if (connection == nullptr)
        throw std::runtime_error("cannot open X display " + displayName);
}

CXConnection::~CXConnection() { XCloseDisplay(connection); }

CXWindow CXConnection::findWindow(const std::string& title)
{
    const Atom netWmName = XInternAtom(connection, "_NET_WM_NAME", False);
    return findTitled(connection, DefaultRootWindow(connection), title, netWmName);
}

CXWindow CXConnection::waitForWindow(const std::string& title, CTimeout timeout)
{
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const CXWindow window = findWindow(title);
        XWindowAttributes attributes;
        if (window != 0 && XGetWindowAttributes(connection, window, &attributes) != 0 &&
            attributes.map_state == IsViewable)
            return window;
        // Tested after the search, so even a timeout of zero looks once.
        if (Clock::now() >= deadline)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

CWindowGeometry CXConnection::geometry(CXWindow window)
{
    CWindowGeometry result;
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) == 0)
        return result;
    Window child = 0;
    // The attributes give a position relative to the parent; translating the window's own corner
    // gives it relative to the root, however deep the window is nested.
    XTranslateCoordinates(connection, window, attributes.root, 0, 0, &result.x, &result.y, &child);
    result.width = attributes.width;
    result.height = attributes.height;
    return result;
}

CImage CXConnection::capture(CXWindow window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(connection, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return CImage();
    XImage* shot = XGetImage(connection, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                             AllPlanes, ZPixmap);
    // XGetImage also fails if the window vanishes after the check above or lies partly off the
    // screen.
    if (shot == nullptr)
        return CImage();

    const CChannel red(attributes.visual->red_mask);
    const CChannel green(attributes.visual->green_mask);
    const CChannel blue(attributes.visual->blue_mask);
    CImage image(attributes.width, attributes.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            // Three bytes a pixel, rows without padding: at width 300, column 2 of row 1 starts at
            // (300 + 2) * 3 = 906.
            std::uint8_t* rgb = &image.rgb[(std::size_t(y) * image.width + x) * 3];
            rgb[0] = red.value(pixel);
            rgb[1] = green.value(pixel);
            rgb[2] = blue.value(pixel);
        }
    }
    XDestroyImage(shot);
    return image;
}

CImage CXConnection::captureSettled(CXWindow window, CTimeout timeout)
{
    const auto deadline = Clock::now() + timeout;
    XSync(connection, False);
    CImage previous = capture(window);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        CImage current = capture(window);
        const bool same = current.width == previous.width && current.height == previous.height &&
                          current.rgb == previous.rgb;
        // On timeout the latest capture is returned although it may still be changing. Two empty
        // captures agree as well, so a window that is gone ends the wait early.
        if (same || Clock::now() >= deadline)
            return current;
        previous = std::move(current);
    }
}

void CXConnection::resize(CXWindow window, int width, int height)
{
    XResizeWindow(connection, window, unsigned(width), unsigned(height));
    XSync(connection, False);
}

void CXConnection::requestRedraw(CXWindow window)
{
    // A width and height of 0 reach to the window's far edges, and True asks for the Expose event.
    XClearArea(connection, window, 0, 0, 0, 0, True);
    XSync(connection, False);
}

void CXConnection::typeKey(CXWindow window, unsigned long keysym)
{
    int firstCode = 0, lastCode = 0, symbolsPerCode = 0;
    XDisplayKeycodes(connection, &firstCode, &lastCode);
    KeySym* map = XGetKeyboardMapping(connection, KeyCode(firstCode), lastCode - firstCode + 1, &symbolsPerCode);
    KeyCode code = 0;
    bool shifted = false;
    // Plain symbols of all keys are tried before shifted ones, so Shift is used only for a symbol
    // no key gives without it. With 7 symbols a key, the second symbol of the key 13 after the
    // first is at 13 * 7 + 1 = 92.
    for (int level = 0; level < std::min(symbolsPerCode, 2) && code == 0; ++level) {
        for (int c = firstCode; c <= lastCode && code == 0; ++c) {
            if (map[(c - firstCode) * symbolsPerCode + level] == keysym) {
                code = KeyCode(c);
                shifted = level == 1;
            }
        }
    }
    XFree(map);
    if (code == 0)
        throw std::runtime_error("no key makes keysym " + std::to_string(keysym));

    // XTest events go to whichever window has the focus, so it is set before the first key press.
    XSetInputFocus(connection, window, RevertToParent, CurrentTime);
    const KeyCode shift = XKeysymToKeycode(connection, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(connection, shift, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, True, CurrentTime);
    XTestFakeKeyEvent(connection, code, False, CurrentTime);
    // Released after the key, or Shift would stay down on the server for whatever is typed next.
    if (shifted)
        XTestFakeKeyEvent(connection, shift, False, CurrentTime);
    XSync(connection, False);
}

void CXConnection::grabServer()
{
    XGrabServer(connection);
    // Once this returns the grab is in force, so the caller can rely on other clients being held.
    XSync(connection, False);
}

void CXConnection::ungrabServer()
{
    XUngrabServer(connection);
    // Sends the release at once; left in the buffer, it would keep the other clients blocked.
    XSync(connection, False);
}

void CXConnection::watchTopLevelWindows()
{
    XSelectInput(connection, DefaultRootWindow(connection), SubstructureNotifyMask);
    XSync(connection, False);
}

int CXConnection::topLevelWindowsCreated()
{
    // Brings in the events the server has already sent and, with False, keeps them in the queue
    // for the loop.
    XSync(connection, False);
    while (XPending(connection) > 0) {
        XEvent event;
        XNextEvent(connection, &event);
        // The mask also reports windows being mapped, moved or destroyed; those events are taken
        // off the queue and dropped. The total is kept between calls, so each call returns the
        // count since watching began.
        if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(connection))
            ++windowsCreated;
    }
    return windowsCreated;
}
