#pragma once

#include <vector>

#include "display/offscreenRenderer.h"

// Cuts a width x height frame into bands for `ranks` processes of `threads`
// threads each: some eight bands per rank, so that the last bands of a frame
// keep every rank busy, and at least two rows per thread. Together the bands
// cover every row once, top band first.
std::vector<CBand> frameBands(int width, int height, int ranks, int threads);
