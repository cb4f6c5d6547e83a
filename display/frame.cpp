#include "display/frame.h"

#include <cmath>

CFrame makeFrame(float fov, int width, int height)
{
    CFrame frame;
    // pi/360: degrees to radians with the halving folded in.
    frame.T = float(std::tan(fov * 0.008726646));
    const float W = float(width);
    const float H = float(height);
    frame.invH = 1.0f / H;
    frame.invW = 1.0f / W;
    frame.A = frame.invH * W * frame.T;
    frame.rows = int(H);
    frame.cols = int(W);
    return frame;
}
