/*
 * Probes the X display with a short-lived connection of its own and words the text for the case
 * that it fails; the first function's result is meant as the second's `reason`.
 */
#include "app/missingDisplay.h"

#include <X11/Xlib.h>

#include <cstdlib>

#include "output/quotedText.h"

std::string missingDisplay()
{
    const char* name = std::getenv("DISPLAY");
    // An empty value gets the same answer as an unset one, so the message below always has a name
    // to quote.
    if (name == nullptr || *name == '\0')
        return "no X display: DISPLAY is not set";
    Display* display = XOpenDisplay(name);
    if (display == nullptr)
        return "cannot open the X display " + quoted(name);
    XCloseDisplay(display);
    return "";
}

std::string missingDisplayText(const std::string& reason, const CWindowSetting& setting, bool settingGiven)
{
    std::string numbers, options;
    // Otherwise both stay empty and the commands name no numbers; 500, 5 and 20 give "RayTracer
    // 500 5 20".
    if (settingGiven) {
        numbers = " " + std::to_string(setting.numFenceElements) + " " + std::to_string(setting.maxNumObjInLeaf) +
                  " " + std::to_string(setting.maxTreeDepth);
        options = " --fence " + std::to_string(setting.numFenceElements) + " --leaf " +
                  std::to_string(setting.maxNumObjInLeaf) + " --depth " + std::to_string(setting.maxTreeDepth);
    }
    return "RayTracer: " + reason + "\n" +
           "RayTracer: to run it on a virtual display: xvfb-run -a RayTracer" + numbers + "\n" +
           "RayTracer: RayTracerBatch" + options + " -o FILE.png writes the same image without one\n";
}
