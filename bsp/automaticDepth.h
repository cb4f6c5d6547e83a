#pragma once

// The classic depth budget for a tree over n objects: 8 + 1.3 floor(log2 n),
// in double, rounded to the nearest integer (halves away from zero); 8 for
// fewer than two.
int automaticTreeDepth(long long objects);

// automaticTreeDepth's rule, as the programs' help and reports name it.
inline constexpr const char* automaticDepthRule = "round(8 + 1.3 floor(log2 objects))";
