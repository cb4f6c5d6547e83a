#pragma once

#include "bsp/cellWalk.h"
#include "geometry/boundingBox.h"
#include "packet/packetScene.h"

// The box of the flat tree's root: the scene box.
CBoundingBox packetSceneBox(const CPacketScene& scene);

// The cells of the flat tree, each node's box cut from its parent's at the
// parent's plane as the build cut it, each leaf's list as long as it is:
// the cells of the pointer tree of the same build, node for node. The scene
// must outlive the walk.
CCellWalk packetTreeCells(const CPacketScene& scene);
