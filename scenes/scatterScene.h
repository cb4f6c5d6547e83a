#pragma once

#include <cstdint>

class CObject;

// count random squares spread evenly through what the start view sees from 4
// to 60 units away, over the floor, then the fence's floor for count.
CObject* buildScatter(int count, std::uint32_t seed);
