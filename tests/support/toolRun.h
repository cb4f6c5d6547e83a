#pragma once

#include <string>
#include <vector>

#include "support/childProcess.h"

// What a program run to its end left: its exit code (-1 when it did not exit
// normally) and everything it wrote to its standard output and error.
struct CToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program to its end; a program still running after limit fails the
// test and gives an empty run.
CToolRun runToEnd(const std::string& program, const std::vector<std::string>& arguments,
                  const CChildOptions& options, CTimeout limit);

// The lines of a text, without their newlines.
std::vector<std::string> textLines(const std::string& text);
