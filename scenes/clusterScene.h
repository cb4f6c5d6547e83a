#pragma once

#include <cstdint>

class CObject;

// count random squares in up to five dense clusters at random places that
// the start view sees, 10 to 50 units away, each cluster a cube over the
// floor that grows with the cube root of its squares, then the fence's floor
// for count. Square k joins cluster k mod clusters.
CObject* buildClusters(int count, std::uint32_t seed);

// The number of clusters for count squares, and the half side of a cluster
// cube holding `squares` of them.
int clusterCount(int count);
float clusterHalfSide(int squares);
