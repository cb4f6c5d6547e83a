/*
 * Formats each message into one static buffer, then writes it to the stream its type selects,
 * ending the process after an error.
 */
#include "app/displayMessage.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
// Shared by every call; a longer text is cut at the end of the buffer.
char messageBuffer[1024];
const char* fatalPrefix = nullptr;
}  // namespace

void displayMessage(int type, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vsnprintf(messageBuffer, sizeof messageBuffer, format, args);
    va_end(args);

    switch (type) {
    case MSG_ERROR:
        std::fflush(stdout);
        if (fatalPrefix != nullptr)
            std::fputs(fatalPrefix, stderr);
        std::fputs(messageBuffer, stderr);
        if (fatalPrefix != nullptr)
            std::fputs("\n", stderr);
        std::exit(1);
    case MSG_INFO:
        std::fputs(messageBuffer, stdout);
        return;
    default:
        // An unknown type is fatal as well; the nested call takes the MSG_ERROR case and does not
        // return.
        displayMessage(MSG_ERROR, "displayMessage(): unknown message type");
    }
}

// Keeps the pointer alone, so the text must outlive later MSG_ERROR calls.
void setFatalMessagePrefix(const char* prefix) { fatalPrefix = prefix; }
