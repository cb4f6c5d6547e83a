#pragma once

// The one reporting function of the system. MSG_ERROR writes the text to the
// error stream and ends the process with exit code 1; MSG_INFO writes it to the
// output stream and returns. The text is written exactly as formatted.
enum { MSG_ERROR = 0, MSG_INFO = 1 };

void displayMessage(int type, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// For tools that share the error stream with other programs (RayTracerBatch):
// from now on each MSG_ERROR text starts with prefix and ends with a newline.
// RayTracer never calls it and keeps the bare text.
void setFatalMessagePrefix(const char* prefix);
