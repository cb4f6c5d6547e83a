#pragma once

// Grows the main thread's stack at start-up to what the deepest tree build and
// walk need (1000 levels), capped at half the stack limit. Under a limit on
// address space, memory running out later is then an allocation failure, which
// ends with a message, rather than a stack that cannot grow, which ends with a
// crash.
void reserveStack();
