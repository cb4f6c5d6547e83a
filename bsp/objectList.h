#pragma once

#include <vector>

class CObject;

// Growable array of non-owning object pointers, in insertion order.
using CObjectList = std::vector<CObject*>;
