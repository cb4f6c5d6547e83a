/*
 * Holds one scene's chain at a time, freeing the old one before building the next.
 */
#include "batch/run/fenceCache.h"

#include "scenes/fence.h"
#include "geometry/light.h"

CFenceCache::CFenceCache() : light(buildLights()) {}

CFenceCache::~CFenceCache()
{
    freeFence(chain);
    delete[] light;
}

void CFenceCache::placeLight(const CVec3df& position) { light[0].position = position; }

CObject* CFenceCache::scene(const CSceneChoice& choice)
{
    // Fences that differ only in seed share a chain.
    const bool same = chain != nullptr && choice.kind == chainChoice.kind && choice.count == chainChoice.count &&
                      (choice.kind == CSceneKind::fence || choice.seed == chainChoice.seed);
    if (!same) {
        freeFence(chain);
        // Should the build throw, the destructor must not free the old chain again.
        chain = nullptr;
        chain = buildSceneChain(choice);
        chainChoice = choice;
    }
    return chain;
}
