/*
 * Draws text lines over a dark box sized to fit them, first replacing the current projection with
 * pixel coordinates.
 */
#include <GL/glut.h>

#include <algorithm>

#include "display/windowDrawing.h"

namespace {

// GLUT's fixed 8 x 13 font, one line every 15 pixels.
void* const font = GLUT_BITMAP_8_BY_13;
constexpr int glyphWidth = 8;
constexpr int lineHeight = 15;
constexpr int margin = 6;

}  // namespace

void drawOverlay(const std::vector<std::string>& lines, int width, int height)
{
    std::size_t longest = 0;
    for (const std::string& line : lines)
        longest = std::max(longest, line.size());
    const int boxWidth = int(longest) * glyphWidth + 2 * margin;
    const int boxHeight = int(lines.size()) * lineHeight + margin;

    pixelProjection(width, height);
    glColor3ub(20, 20, 20);
    glRecti(0, height - boxHeight, boxWidth, height);
    // glRasterPos2i latches the current colour for the bitmaps, so white must be set before it.
    glColor3ub(255, 255, 255);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Baselines step down from the top: height - 13, then height - 28, within a two-line box
        // ending at height - 36.
        glRasterPos2i(margin, height - int(i + 1) * lineHeight + 2);
        for (const char c : lines[i])
            glutBitmapCharacter(font, c);
    }
}
