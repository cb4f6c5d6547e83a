#pragma once

// The classic depth budget for a tree over n objects: 8 + 1.3 log2 n, rounded
// to the nearest integer (halves away from zero); 8 for fewer than two.
int automaticTreeDepth(long long objects);
