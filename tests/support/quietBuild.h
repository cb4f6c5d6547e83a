#pragma once

#include <memory>

#include "app/fenceScene.h"
#include "app/silentStandardOutput.h"

// A fence scene built without its tree messages on standard output.
inline std::unique_ptr<CFenceScene> quietFence(int fence, int leaf, int depth)
{
    CSilentStandardOutput silence;
    return std::make_unique<CFenceScene>(fence, leaf, depth);
}
