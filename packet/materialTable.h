#pragma once

#include <cstdint>
#include <vector>

#include "bsp/largeArray.h"
#include "packet/packetData.h"

class CObject;

// The materials of the objects, each different one once (told apart by their
// bits), in the order of their first use: materials gets the table, materialOf
// each object's place in it. Threads share the work; the result does not
// depend on how many.
void tableMaterials(const std::vector<CObject*>& objects, int threads, std::vector<CShadeMaterial>& materials,
                    CLargeArray<std::int32_t>& materialOf);
