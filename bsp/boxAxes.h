#pragma once

#include "geometry/boundingBox.h"

// A box's minimum and maximum along axis 0, 1 or 2 (x, y, z).
inline float CBoundingBox::*const boxAxisMinimum[3] = {&CBoundingBox::xmin, &CBoundingBox::ymin, &CBoundingBox::zmin};
inline float CBoundingBox::*const boxAxisMaximum[3] = {&CBoundingBox::xmax, &CBoundingBox::ymax, &CBoundingBox::zmax};
