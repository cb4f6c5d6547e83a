#pragma once

#include "maths/vec3df.h"

// Homogeneous 4x4 transform, row-major: element (i, j) at m[4i + j]. Points are
// column vectors multiplied on the right, so in A.B the matrix B acts first.
class CMatrix4 {
public:
    float m[16];

    // The identity.
    CMatrix4() : m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1} {}

    // This becomes this.B; returns this.
    CMatrix4& multiply(const CMatrix4& b);

    // Upper-left 3x3 times d: no translation, no divide.
    CVec3df transformDirection(const CVec3df& d) const
    {
        float result[3];
        transformDirection(d, result);
        return CVec3df(result[0], result[1], result[2]);
    }

    // The same, into three floats: for per-ray code that needs no vector.
    void transformDirection(const CVec3df& d, float result[3]) const
    {
        result[0] = m[0] * d[0] + m[1] * d[1] + m[2] * d[2];
        result[1] = m[4] * d[0] + m[5] * d[1] + m[6] * d[2];
        result[2] = m[8] * d[0] + m[9] * d[1] + m[10] * d[2];
    }

    CMatrix4 transpose() const;

    // Gauss-Jordan with partial pivoting; a pivot below 1e-6 in magnitude is fatal.
    CMatrix4 inverse() const;
};

// A.B, formed as a copy of A multiplied in place by B.
CMatrix4 product(const CMatrix4& a, const CMatrix4& b);

// Full 4x4 product with the homogeneous divide, into three floats: for per-ray
// code that needs no vector.
inline void transformPoint(const CMatrix4& mat, const CVec3df& p, float result[3])
{
    const float* m = mat.m;
    const float w0 = m[0] * p[0] + m[1] * p[1] + m[2] * p[2] + m[3];
    const float w1 = m[4] * p[0] + m[5] * p[1] + m[6] * p[2] + m[7];
    const float w2 = m[8] * p[0] + m[9] * p[1] + m[10] * p[2] + m[11];
    const float w3 = m[12] * p[0] + m[13] * p[1] + m[14] * p[2] + m[15];
    const float q = 1.0f / w3;
    result[0] = w0 * q;
    result[1] = w1 * q;
    result[2] = w2 * q;
}

// Full 4x4 product with the homogeneous divide.
inline CVec3df transformPoint(const CMatrix4& mat, const CVec3df& p)
{
    float result[3];
    transformPoint(mat, p, result);
    return CVec3df(result[0], result[1], result[2]);
}

CMatrix4 translation(const CVec3df& t);
CMatrix4 scaling(float sx, float sy, float sz);

// Right-handed rotation by angle degrees about axis 0 (x), 1 (y) or 2 (z).
CMatrix4 rotation(int axis, float angle);
