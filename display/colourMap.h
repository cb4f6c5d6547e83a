#pragma once

#include <array>
#include <cstdint>

// 8-bit RGB colours of the false-colour pictures.
using CRgb = std::array<std::uint8_t, 3>;

// A perceptually uniform sequential map from dark blue-violet (0) through
// teal and green to yellow (1), after viridis. t is clamped to [0, 1].
CRgb sequentialColour(double t);

// A diverging map: blue (-1) through near-white (0) to red (+1). t is clamped.
CRgb divergingColour(double t);
