#pragma once

// One combination of the three scene and tree numbers.
struct CTreeSetting {
    int fenceSize = 0;
    int leafSize = 0;
    int depth = 0;
};
