#pragma once

#include <cstddef>

#include "bsp/treeBuild.h"

// The two lines a tree build prints on standard output, before and after,
// each flushed as it is printed: a large build or a long first frame follows,
// and a line must not wait for it in a buffer.
void printBuildStart(std::size_t objects);
void printBuildDone(const CTreeTotals& totals);
