#pragma once

#include "bsp/objectList.h"

// The objects of the chain that starts at head, linked through their next
// fields, in the chain's order. Throws std::bad_alloc.
CObjectList chainObjects(CObject* head);
