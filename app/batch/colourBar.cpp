/*
 * Draws a horizontal colour scale as thin filled strips, then a black frame, then tick marks with
 * labels below, so that the frame covers the strips' edges.
 */
#include "app/batch/colourBar.h"

#include <algorithm>
#include <cmath>

void drawColourBar(CCanvas& canvas, double x, double y, double width, double height, CRgb (*colourAt)(double),
                   const std::vector<CBarTick>& ticks)
{
    cairo_t* cr = canvas.context();
    const int steps = std::max(1, int(std::lround(width)));
    for (int i = 0; i < steps; ++i) {
        // Each strip takes the colour at its middle: 4 strips sample 0.125, 0.375, 0.625 and
        // 0.875.
        canvas.setColour(colourAt((double(i) + 0.5) / double(steps)));
        // The extra half unit overlaps the next strip and hides seams between them.
        cairo_rectangle(cr, x + width * i / steps, y, width / steps + 0.5, height);
        cairo_fill(cr);
    }
    canvas.setColour({0, 0, 0});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1.0, height - 1.0);
    cairo_stroke(cr);

    const double labelSize = 11.0;
    for (const CBarTick& tick : ticks) {
        const double at = x + tick.position * width;
        // The half offset centres the one-unit line on a pixel, keeping it sharp.
        cairo_move_to(cr, std::round(at) + 0.5, y + height);
        cairo_line_to(cr, std::round(at) + 0.5, y + height + 4.0);
        cairo_stroke(cr);
        // Centred under its mark, but kept within the bar's ends.
        const double labelWidth = canvas.textWidth(tick.label, labelSize);
        const double left = std::clamp(at - labelWidth / 2.0, x, x + width - labelWidth);
        canvas.text(left, y + height + 16.0, tick.label, labelSize);
    }
}
