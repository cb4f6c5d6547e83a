/*
 * Turns a position on a scale into a colour by blending linearly between neighbouring stops of a
 * fixed table. Both maps share the one interpolation, which clamps its input.
 */
#include "display/colourMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

template <std::size_t N>
CRgb interpolate(const CRgb (&stops)[N], double t)
{
    if (!(t > 0.0))
        t = 0.0;  // NaN too
    if (t > 1.0)
        t = 1.0;
    const double position = t * double(N - 1);
    // The cap keeps stop i + 1 inside the table: t = 1 takes the last pair with f = 1. For
    // viridis, t = 0.5 gives position 4.5, so stops 4 and 5 mix equally into (35, 144, 140).
    const std::size_t i = std::min(std::size_t(position), N - 2);
    const double f = position - double(i);
    CRgb colour;
    for (std::size_t c = 0; c < 3; ++c)
        colour[c] = std::uint8_t(std::lround(double(stops[i][c]) * (1.0 - f) + double(stops[i + 1][c]) * f));
    return colour;
}

// Ten evenly spaced samples of viridis.
const CRgb viridis[] = {{68, 1, 84},    {72, 40, 120},  {62, 73, 137},  {49, 104, 142},  {38, 130, 142},
                        {31, 158, 137}, {53, 183, 121}, {110, 206, 88}, {181, 222, 43}, {253, 231, 37}};

// Nine steps of a blue-white-red map, lightness symmetric about the middle.
const CRgb blueWhiteRed[] = {{33, 102, 172},  {67, 147, 195},  {146, 197, 222}, {209, 229, 240}, {247, 247, 247},
                             {253, 219, 199}, {244, 165, 130}, {214, 96, 77},   {178, 24, 43}};

}  // namespace

CRgb sequentialColour(double t) { return interpolate(viridis, t); }

// Moves [-1, 1] onto [0, 1], so 0 falls exactly on the middle stop, (247, 247, 247).
CRgb divergingColour(double t) { return interpolate(blueWhiteRed, 0.5 + 0.5 * std::clamp(t, -1.0, 1.0)); }
