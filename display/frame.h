#pragma once

// The per-image constants of the pixel loop, computed once for a window size.
struct CFrame {
    int rows = 0;
    int cols = 0;
    float T = 0.0f;     // tangent of half the vertical field of view
    float A = 0.0f;     // its horizontal counterpart, T.W/H
    float invW = 0.0f;  // 1/W
    float invH = 0.0f;  // 1/H

    // Where a pixel's lower-left corner lies on the image plane at distance
    // 1: row's height in units of T, column's width in units of A.
    float rowY(int row) const { return (float(2 * row) * invH - 1.0f) * T; }
    float columnX(int column) const { return (float(2 * column) * invW - 1.0f) * A; }
};

CFrame makeFrame(float fov, int width, int height);
