#pragma once

// One float step up or down, written over a lane type as packetTraversal.h is
// (and under the same rule: templates only).

#include <cstdint>
#include <cstring>

namespace packetTraversal {

// The float next above a positive finite x, and the one next below.
template <class L>
float floatAbove(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    ++bits;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

template <class L>
float floatBelow(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    --bits;
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

}  // namespace packetTraversal
