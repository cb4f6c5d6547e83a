#pragma once

// RGB colour with a fourth component that construction from values and every
// copy set to 1. Held inline; values are never clamped.
class CColour {
public:
    float r, g, b, a;

    CColour() : r(0.0f), g(0.0f), b(0.0f), a(1.0f) {}
    CColour(float red, float green, float blue) : r(red), g(green), b(blue), a(1.0f) {}
    CColour(const CColour& other) : r(other.r), g(other.g), b(other.b), a(1.0f) {}

    CColour& operator=(const CColour& other)
    {
        r = other.r;
        g = other.g;
        b = other.b;
        a = 1.0f;
        return *this;
    }

    CColour& operator+=(const CColour& d)
    {
        r += d.r;
        g += d.g;
        b += d.b;
        return *this;
    }

    CColour operator*(const CColour& d) const { return CColour(r * d.r, g * d.g, b * d.b); }
    CColour operator*(float s) const { return CColour(r * s, g * s, b * s); }
};

inline CColour operator*(float s, const CColour& c) { return CColour(s * c.r, s * c.g, s * c.b); }
