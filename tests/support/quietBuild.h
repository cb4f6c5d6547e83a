#pragma once

#include <memory>

#include "scenes/fenceScene.h"
#include "output/silentStandardOutput.h"

// What build() makes, made without the tree messages on standard output.
template <typename Build>
auto quietly(Build build)
{
    CSilentStandardOutput silence;
    return build();
}

// A fence scene built without its tree messages.
inline std::unique_ptr<CFenceScene> quietFence(int fence, int leaf, int depth)
{
    return quietly([&] { return std::make_unique<CFenceScene>(fence, leaf, depth); });
}
