#include "virtualDisplay.h"

#include <sstream>
#include <stdexcept>

namespace {

CChildOptions serverOptions()
{
    CChildOptions options;
    options.captureStderr = false;  // its log lines belong in the test's log
    return options;
}

}  // namespace

// Xvfb picks a free display itself and writes its number on the descriptor
// given with -displayfd, here its standard output, once it accepts clients.
CVirtualDisplay::CVirtualDisplay()
    : server("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
             serverOptions())
{
    const bool ready = server.waitForOutput(
        [](const std::string& out) { return out.find('\n') != std::string::npos; }, CTimeout(60000));
    const std::string number = server.output().substr(0, server.output().find('\n'));
    if (!ready || number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        server.running();
        std::ostringstream message;
        message << "Xvfb did not report a display (" << server.status() << ", output \"" << server.output()
                << "\")";
        throw std::runtime_error(message.str());
    }
    displayName = ":" + number;
}
