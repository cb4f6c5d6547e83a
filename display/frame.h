#pragma once

// The per-image constants of the pixel loop, computed once for a window size.
struct CFrame {
    int rows = 0;
    int cols = 0;
    float T = 0.0f;     // tangent of half the vertical field of view
    float A = 0.0f;     // its horizontal counterpart, T.W/H
    float invW = 0.0f;  // 1/W
    float invH = 0.0f;  // 1/H
};

CFrame makeFrame(float fov, int width, int height);
