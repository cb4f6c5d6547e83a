#pragma once

#include "scenes/sceneChoice.h"
#include "bsp/splitRule.h"

// One combination of the scene, its size and the tree's numbers and rule.
struct CTreeSetting {
    int fenceSize = 0;  // the scene's count: panels, or squares
    int leafSize = 0;
    int depth = 0;                 // as chosen, also when chosen from the object count
    bool automaticDepth = false;   // --depth auto chose it, or the rule's default
    CSceneKind scene = CSceneKind::fence;
    CSplitRule::CKind split = CSplitRule::CKind::midpoint;
    bool leafByRule = false;  // the rule's default chose the leaf size, the command line giving none

    bool operator==(const CTreeSetting& other) const
    {
        return fenceSize == other.fenceSize && leafSize == other.leafSize && depth == other.depth &&
               automaticDepth == other.automaticDepth && leafByRule == other.leafByRule && scene == other.scene && split == other.split;
    }
};
