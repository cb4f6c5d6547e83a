#include "batch/run/fenceCache.h"

#include "app/scene.h"

CFenceCache::CFenceCache() : light(buildLights()) {}

CFenceCache::~CFenceCache()
{
    freeFence(chain);
    delete[] light;
}

CObject* CFenceCache::fence(int size)
{
    if (chain == nullptr || size != chainSize) {
        freeFence(chain);
        chain = nullptr;
        chain = buildFence(size);
        chainSize = size;
    }
    return chain;
}
