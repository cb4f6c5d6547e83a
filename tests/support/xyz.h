#pragma once

#include <array>

#include "maths/vec3df.h"

// A vector's components as an array, which Google Test compares and prints
// whole, and the vector of such an array.
using Xyz = std::array<float, 3>;

inline Xyz xyz(const CVec3df& v) { return {v[0], v[1], v[2]}; }
inline CVec3df vec(const Xyz& a) { return CVec3df(a[0], a[1], a[2]); }
