#pragma once

#include <cstddef>

// How wide the sweep table may be on the descriptor it goes to: on a
// terminal, COLUMNS (columnsVariable, the environment's, may be null) when it
// holds a whole number from 1 on, else the terminal's own width, else 80;
// anything else (a file, a pipe) takes the whole table, as scripts read it.
std::size_t tableWidth(int fd, const char* columnsVariable);
