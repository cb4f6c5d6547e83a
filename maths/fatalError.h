#pragma once

#include <stdexcept>

// A condition the tracer cannot go on from, with its fixed text: a singular
// matrix inverted, a vector of length 0 normalised, a hit list overfull. The
// core throws it on whichever thread meets it; the threads that trace hand it
// to the one that waits for them, and a program's top level reports it with
// displayMessage(MSG_ERROR, ...), which ends the process with exit status 1.
class CFatalError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
