#pragma once

#include <string>

// A helper program (gnuplot) run to its end: found on PATH, started with the
// input on its standard input and its standard output going nowhere, in a
// process group of its own so that anything it starts is ended with it, by its
// id, when it exits, passes the time limit or this process is stopped.
struct CHelperRun {
    int status = -1;      // its exit status, or -1 when it never ran or died of a signal
    int startError = 0;   // why it never ran
    bool timedOut = false;  // it was ended after the time limit
};

// Runs program with input on its standard input for at most timeLimitSeconds.
CHelperRun runHelperProcess(const char* program, const std::string& input, int timeLimitSeconds);
