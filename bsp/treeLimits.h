#pragma once

// Limits that keep any build within the stack and well within the machine's memory.

// A float interval can be halved at its midpoint fewer than 300 times before the
// midpoint equals one of its ends (some 280 binades down to zero, then 24 bits of
// mantissa), so no box can be divided along three axes beyond this depth.
// Larger depth budgets are treated as this one.
constexpr int maxBuildDepth = 1000;

// The budgets of a build that is given no others.
constexpr int maxTreeLeaves = 1 << 24;
constexpr int maxTreeObjectRefs = 1 << 28;
