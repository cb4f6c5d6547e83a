#pragma once

// What the tree-size messages call the three numbers that steer a build, so
// that each program names them as its users type them.
struct CTreeSettingNames {
    const char* sceneSize = "numFenceElements";
    const char* leafSize = "maxNumObjInLeaf";
    const char* depth = "maxTreeDepth";
};
