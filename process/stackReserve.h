#pragma once

#include <string>

// Grows the main thread's stack at start-up to what the deepest tree build and
// walk need (1000 levels), capped at half of what the stack limit leaves below
// the caller (the arguments and environment above main count against it too).
// Under a limit on address space, memory running out later is then an
// allocation failure, which ends with a message, rather than a stack that
// cannot grow, which ends with a crash.
// Returns "" or, when the limit leaves the main thread too little stack to
// run, why (a message without the program's prefix).
std::string reserveStack();
