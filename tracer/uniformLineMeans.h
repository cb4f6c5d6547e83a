#pragma once

#include "bsp/uniformLines.h"
#include "bsp/wholeBoxWalk.h"

class CRayTracer;

// What a set of lines through a tree's root box cost, per line: followed
// through the whole box (the cells each meets, as CWholeBoxWalk counts them:
// what the tree's predicted figures estimate), and traced as rays that stop
// at the first hit, by CRayTracer::intersect and its counters (leaf visits
// and ray-object tests), as the tracer traces any ray.
struct CUniformLineMeans {
    long long lines = 0;       // 0: none were followed
    long long linesHitting = 0;  // whose ray found a hit
    double wholeBoxTraversals = 0.0;
    double wholeBoxLeafVisits = 0.0;
    double wholeBoxTests = 0.0;
    double firstHitLeafVisits = 0.0;
    double firstHitTests = 0.0;

    bool operator==(const CUniformLineMeans& other) const;
};

// The lines' costs over the tracer's tree, on `threads` threads of their own
// (the calling thread's counters are left as they were). The counts are
// summed as integers, so the means are the same for any number of threads.
// The ray of a line starts at its origin, in single precision, along its
// direction.
CUniformLineMeans uniformLineMeans(CRayTracer& tracer, const CUniformLines& lines, int threads);
