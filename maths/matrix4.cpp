/*
 * Builds, multiplies, transposes and inverts the 4x4 transforms. The builders start from the
 * identity that the default constructor gives and return by value, so multiply is the one
 * operation here that changes its own object. Inversion runs on a local work array and either
 * returns a full result or throws CFatalError, leaving the source matrix as it was.
 */
#include "maths/matrix4.h"

#include <cmath>

#include "maths/fatalError.h"

// b may be this same matrix, since m is not written until all sixteen sums are done.
CMatrix4& CMatrix4::multiply(const CMatrix4& b)
{
    // Into a temporary first, so the old values are used throughout.
    float result[16];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += m[4 * i + k] * b.m[4 * k + j];
            result[4 * i + j] = sum;
        }
    }
    for (int i = 0; i < 16; ++i)
        m[i] = result[i];
    return *this;
}

// The right-hand factor acts first: product(translation((1, 0, 0)), scaling(2, 2, 2)) takes x = 3
// to 2 * 3 + 1 = 7.
CMatrix4 product(const CMatrix4& a, const CMatrix4& b)
{
    CMatrix4 result = a;
    result.multiply(b);
    return result;
}

CMatrix4 CMatrix4::transpose() const
{
    CMatrix4 result;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            result.m[4 * i + j] = m[4 * j + i];
    return result;
}

// Inversion

namespace {

using CWorkRow = float[8];

// The row at or below `column` with the largest magnitude in that column; the
// topmost wins among equals.
int findPivotRow(const CWorkRow* rows, int column)
{
    int pivotRow = column;
    float largest = std::fabs(rows[column][column]);
    for (int r = column + 1; r < 4; ++r) {
        const float magnitude = std::fabs(rows[r][column]);
        if (magnitude > largest) {
            largest = magnitude;
            pivotRow = r;
        }
    }
    return pivotRow;
}

void swapRows(CWorkRow* rows, int first, int second)
{
    if (first == second)
        return;
    for (int c = 0; c < 8; ++c) {
        const float kept = rows[first][c];
        rows[first][c] = rows[second][c];
        rows[second][c] = kept;
    }
}

}  // namespace

// Starts with this matrix in columns 0 to 3 and the identity in columns 4 to 7. The row operations
// that turn the left half into the identity turn the right half into the inverse.
CMatrix4 CMatrix4::inverse() const
{
    CWorkRow rows[4];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rows[r][c] = m[4 * r + c];
            rows[r][c + 4] = (r == c) ? 1.0f : 0.0f;
        }
    }

    for (int i = 0; i < 4; ++i) {
        swapRows(rows, findPivotRow(rows, i), i);

        const float pivot = rows[i][i];
        // The limit is absolute, not relative to the other elements: scaling(1e-7f, 1, 1) throws
        // here at i = 0.
        if (std::fabs(pivot) < 1e-6)
            throw CFatalError("Inverting a singular matrix");

        const float k = 1.0f / pivot;
        // Columns left of i are finished and not read again, so the row operations can start at i.
        for (int c = i; c < 8; ++c)
            rows[i][c] *= k;

        // Rows with an exact zero in the pivot column are left alone, which keeps
        // the bottom row of an affine matrix exactly (0, 0, 0, 1).
        for (int j = 0; j < 4; ++j) {
            if (j == i || rows[j][i] == 0.0f)
                continue;
            // Copied first, because the pass at c = i overwrites rows[j][i] while later columns
            // still need the factor.
            const float f = rows[j][i];
            for (int c = i; c < 8; ++c)
                rows[j][c] = rows[j][c] - f * rows[i][c];
        }
    }

    CMatrix4 result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            result.m[4 * r + c] = rows[r][c + 4];
    return result;
}

// Builders

CMatrix4 translation(const CVec3df& t)
{
    CMatrix4 result;
    result.m[3] = t[0];
    result.m[7] = t[1];
    result.m[11] = t[2];
    return result;
}

CMatrix4 scaling(float sx, float sy, float sz)
{
    CMatrix4 result;
    result.m[0] = sx;
    result.m[5] = sy;
    result.m[10] = sz;
    return result;
}

CMatrix4 rotation(int axis, float angle)
{
    // The degree factor is single precision; the product is formed in double.
    const double radians = double(angle) * double(0.017453292f);
    const float c = float(std::cos(radians));
    const float s = float(std::sin(radians));

    CMatrix4 result;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float value;
            // The axis's own row and column, and the homogeneous ones, stay as in the identity. In
            // the remaining 2x2 block the row after the axis, cyclically, takes -s: for axis 2
            // that is row 0, so 90 degrees turns x towards y.
            if (i == 3 || j == 3 || i == axis || j == axis)
                value = (i == j) ? 1.0f : 0.0f;
            else if (i == j)
                value = c;
            else
                value = (i == (axis + 1) % 3) ? -s : s;
            result.m[4 * i + j] = value;
        }
    }
    return result;
}
