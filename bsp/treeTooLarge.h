#pragma once

#include <stdexcept>

// Raised by buildBSPTree when the tree passes its leaf or reference budget
// (CTreeBuild), with the reason as its text; every node built so far has been
// freed again by the time it reaches the caller.
class CTreeTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
