#pragma once

#include <cstdint>

class CObject;

// count random squares spread evenly over the fence's floor for count, up to
// the fence's height, then that floor.
CObject* buildScatter(int count, std::uint32_t seed);
