#pragma once

#include <memory>

#include "scenes/fenceScene.h"
#include "output/silentStandardOutput.h"

// The tree settings of every benchmark: the program's defaults.
constexpr int benchLeafSize = 5;
constexpr int benchTreeDepth = 20;

// The program's fence scene with its tracer; the tree messages are not benchmark output.
inline std::unique_ptr<CFenceScene> quietFenceScene(int panels)
{
    CSilentStandardOutput silence;
    return std::make_unique<CFenceScene>(panels, benchLeafSize, benchTreeDepth);
}
