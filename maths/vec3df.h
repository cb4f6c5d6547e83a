#pragma once

#include <cmath>

#include "maths/fatalError.h"

// Single-precision 3-vector: every point, direction and normal of the system.
// Its three floats live in a heap array that each vector owns; operators return
// new vectors and never change their operands.
class CVec3df {
public:
    CVec3df() : v(new float[3]{0.0f, 0.0f, 0.0f}) {}
    CVec3df(float x, float y, float z) : v(new float[3]{x, y, z}) {}
    CVec3df(const CVec3df& other) : v(new float[3]{other.v[0], other.v[1], other.v[2]}) {}
    virtual ~CVec3df() { delete[] v; }

    // Writes into this vector's own array; never reallocates.
    CVec3df& operator=(const CVec3df& other)
    {
        v[0] = other.v[0];
        v[1] = other.v[1];
        v[2] = other.v[2];
        return *this;
    }

    float& operator[](int i) { return v[i]; }
    const float& operator[](int i) const { return v[i]; }

    CVec3df operator+(const CVec3df& b) const { return CVec3df(v[0] + b.v[0], v[1] + b.v[1], v[2] + b.v[2]); }
    CVec3df operator-(const CVec3df& b) const { return CVec3df(v[0] - b.v[0], v[1] - b.v[1], v[2] - b.v[2]); }
    CVec3df operator-() const { return CVec3df(-v[0], -v[1], -v[2]); }
    CVec3df operator*(float s) const { return CVec3df(v[0] * s, v[1] * s, v[2] * s); }

    float dot(const CVec3df& b) const { return dot(b.v[0], b.v[1], b.v[2]); }

    // The scalar product with (x, y, z), for callers that hold no vector.
    float dot(float x, float y, float z) const { return v[0] * x + v[1] * y + v[2] * z; }

    // this x b, with this vector on the left.
    CVec3df cross(const CVec3df& b) const
    {
        return CVec3df(v[1] * b.v[2] - v[2] * b.v[1], v[2] * b.v[0] - v[0] * b.v[2], v[0] * b.v[1] - v[1] * b.v[0]);
    }

    // Unit vector in this direction. The length is taken in double precision so
    // that no vector with a nonzero component is mistaken for a zero one.
    CVec3df normalise() const;

private:
    float* v;
};

// The unit vector along (x, y, z) as normalise computes it, the length in
// double precision; gives the length, which is 0 when there is no direction.
inline double normaliseInDouble(float x, float y, float z, float result[3])
{
    const double dx = x, dy = y, dz = z;
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double k = 1.0 / length;
    result[0] = float(dx * k);
    result[1] = float(dy * k);
    result[2] = float(dz * k);
    return length;
}

// What normalising a vector of length 0 says, wherever it is normalised.
inline void normaliseZeroLength() { throw CFatalError("CVec3df::normalise. zero length"); }

inline CVec3df CVec3df::normalise() const
{
    float unit[3];
    if (normaliseInDouble(v[0], v[1], v[2], unit) == 0.0)
        normaliseZeroLength();
    return CVec3df(unit[0], unit[1], unit[2]);
}

inline CVec3df operator*(float s, const CVec3df& v) { return CVec3df(s * v[0], s * v[1], s * v[2]); }

inline CVec3df cross(const CVec3df& a, const CVec3df& b) { return a.cross(b); }

// Two-component vector on the same storage scheme; only the constants use it.
class CVec2df {
public:
    CVec2df(float x, float y) : v(new float[2]{x, y}) {}
    CVec2df(const CVec2df&) = delete;
    CVec2df& operator=(const CVec2df&) = delete;
    virtual ~CVec2df() { delete[] v; }

    float operator[](int i) const { return v[i]; }

private:
    float* v;
};

// 3x3 matrix built from three column vectors, stored row by row.
class CMat3df {
public:
    CMat3df(const CVec3df& a, const CVec3df& b, const CVec3df& c)
        : m(new float[9]{a[0], b[0], c[0], a[1], b[1], c[1], a[2], b[2], c[2]})
    {
    }
    CMat3df(const CMat3df&) = delete;
    CMat3df& operator=(const CMat3df&) = delete;
    virtual ~CMat3df() { delete[] m; }

    float operator[](int i) const { return m[i]; }

private:
    float* m;
};

// 2x2 matrix built from two column vectors, stored row by row.
class CMat2df {
public:
    CMat2df(const CVec2df& a, const CVec2df& b) : m(new float[4]{a[0], b[0], a[1], b[1]}) {}
    CMat2df(const CMat2df&) = delete;
    CMat2df& operator=(const CMat2df&) = delete;
    virtual ~CMat2df() { delete[] m; }

    float operator[](int i) const { return m[i]; }

private:
    float* m;
};

// Per-unit constants: every source file that includes this header has its own set.
static const CVec3df vec3dfZero(0.0f, 0.0f, 0.0f);
static const CVec3df vec3dfE1(1.0f, 0.0f, 0.0f);
static const CVec3df vec3dfE2(0.0f, 1.0f, 0.0f);
static const CVec3df vec3dfE3(0.0f, 0.0f, 1.0f);
static const CMat3df mat3dfZero(vec3dfZero, vec3dfZero, vec3dfZero);
static const CMat3df mat3dfIdentity(vec3dfE1, vec3dfE2, vec3dfE3);
static const CVec2df vec2dfZero(0.0f, 0.0f);
static const CVec2df vec2dfE1(1.0f, 0.0f);
static const CVec2df vec2dfE2(0.0f, 1.0f);
static const CMat2df mat2dfZero(vec2dfZero, vec2dfZero);
static const CMat2df mat2dfIdentity(vec2dfE1, vec2dfE2);
