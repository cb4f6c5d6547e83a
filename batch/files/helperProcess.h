#pragma once

#include <string>

// A helper program (gnuplot) run to its end: found on PATH, started with the
// input on its standard input, its standard output going nowhere and its error
// stream gathered for the caller to pass on, in a
// process group of its own so that anything it starts is ended with it, by its
// id, when it exits, passes the time limit or this process is stopped.
struct CHelperRun {
    int status = -1;      // its exit status, or -1 when it never ran or died of a signal
    int startError = 0;   // why it never ran
    bool timedOut = false;  // it was ended after the time limit
    std::string errors;   // what it wrote on its error stream, its first errorBytes bytes
};

constexpr std::size_t helperErrorBytes = 64 * 1024;

// Runs program with input on its standard input for at most timeLimitSeconds.
CHelperRun runHelperProcess(const char* program, const std::string& input, int timeLimitSeconds);
