/*
 * Draws the bar as thin filled strips, outlines it, then sets the ticks below it in two passes.
 * The first pass finds the outermost ticks and moves them to the front; the second draws each mark
 * and places a label only if it keeps clear of those already placed. Placing order therefore
 * decides which labels survive.
 */
#include "batch/pictures/colourBar.h"

#include <algorithm>
#include <cmath>
#include <utility>

void drawColourBar(CCanvas& canvas, double x, double y, double width, double height, CRgb (*colourAt)(double),
                   const std::vector<CBarTick>& ticks)
{
    cairo_t* cr = canvas.context();
    const int steps = std::max(1, int(std::lround(width)));
    for (int i = 0; i < steps; ++i) {
        // Each strip takes the colour at its middle: with 4 strips the positions are 0.125, 0.375,
        // 0.625 and 0.875.
        canvas.setColour(colourAt((double(i) + 0.5) / double(steps)));
        // The extra half pixel overlaps the next strip, which hides seams between antialiased
        // edges.
        cairo_rectangle(cr, x + width * i / steps, y, width / steps + 0.5, height);
        cairo_fill(cr);
    }
    canvas.setColour({0, 0, 0});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, x + 0.5, y + 0.5, width - 1.0, height - 1.0);
    cairo_stroke(cr);

    // Every tick gets its mark; the labels at the bar's two ends come first,
    // and any other label that would run into one already placed is left out.
    double lowest = 1.0, highest = 0.0;
    std::vector<const CBarTick*> order;
    for (const CBarTick& tick : ticks) {
        lowest = std::min(lowest, tick.position);
        highest = std::max(highest, tick.position);
        order.push_back(&tick);
    }
    // Stable, so the ticks within each group keep the caller's order.
    std::stable_partition(order.begin(), order.end(), [&](const CBarTick* tick) {
        return tick->position == lowest || tick->position == highest;
    });
    const double labelSize = 11.0;
    const double labelGap = 10.0;
    std::vector<std::pair<double, double>> placed;
    for (const CBarTick* tick : order) {
        const double at = x + tick->position * width;
        // A line one pixel wide is sharp when centred on a half pixel.
        cairo_move_to(cr, std::round(at) + 0.5, y + height);
        cairo_line_to(cr, std::round(at) + 0.5, y + height + 4.0);
        cairo_stroke(cr);
        // Centred under its mark, but kept within the bar's ends.
        const double labelWidth = canvas.textWidth(tick->label, labelSize);
        // The label must not be wider than the bar, or the upper bound of the clamp falls below
        // the lower.
        const double left = std::clamp(at - labelWidth / 2.0, x, x + width - labelWidth);
        const double right = left + labelWidth;
        const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const std::pair<double, double>& other) {
            // Beside a label that ends at 130, one starting at 138 is dropped and one starting at
            // 140 is kept.
            return left < other.second + labelGap && other.first < right + labelGap;
        });
        if (crowded)
            continue;
        placed.emplace_back(left, right);
        canvas.text(left, y + height + 16.0, tick->label, labelSize);
    }
}
