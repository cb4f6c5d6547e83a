#include "batch/pictures/costPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "batch/options/numberText.h"
#include "batch/pictures/colourBar.h"

namespace {

// Room below the map for the three text lines and the colour bar, at the
// caption's own scale, on which it is minimumWidth wide.
constexpr int captionHeight = 118;
// The caption's text needs some width even under a small image.
constexpr int minimumWidth = 620;
// A small map is zoomed until it is as wide as the caption, while it stays
// within these many rows.
constexpr int zoomedRows = 1200;

const char* counterTitle(CCostCounter counter)
{
    return counter == CCostCounter::leafsVisited        ? "Leaf visits per pixel"
           : counter == CCostCounter::intersectionTests ? "Intersection tests per pixel"
                                                        : "Time per pixel";
}

const char* counterStatistic(CCostCounter counter)
{
    return counter == CCostCounter::leafsVisited ? "numLeafsVisited" : "numIntersectionTests";
}

// A count as the caption writes it: a number, or a time for the time per pixel.
std::string countText(CCostCounter counter, long long value)
{
    return counter == CCostCounter::nanoseconds ? durationText(value) : std::to_string(value);
}

// The caption's line of figures: the total, the mean and the most per pixel.
std::string figuresLine(CCostCounter counter, long long total, double mean, long long most, long long maximum)
{
    const std::string range = maximum > most ? "; colours up to the run's most, " + countText(counter, maximum) : "";
    if (counter == CCostCounter::nanoseconds)
        return "total " + durationText(total) + " on the steady clock, mean " + durationText(std::llround(mean)) +
               " and most " + durationText(most) + " per pixel" + range;
    return "total " + std::to_string(total) + " (" + counterStatistic(counter) + "), mean " + fixedDecimals(mean, 2) +
           " and most " + std::to_string(most) + " per pixel" + range;
}

}  // namespace

std::string durationText(long long nanoseconds)
{
    const double value = double(nanoseconds);
    const auto three = [](double v) { return fixedDecimals(v, v >= 100.0 ? 0 : v >= 10.0 ? 1 : 2); };
    if (nanoseconds < 1000)
        return std::to_string(nanoseconds) + " ns";
    if (nanoseconds < 1000000)
        return three(value / 1e3) + " \u00b5s";
    if (nanoseconds < 1000000000)
        return three(value / 1e6) + " ms";
    return three(value / 1e9) + " s";
}

namespace {

// to_string() writes the minus itself, so only the plus is added: 5 gives "+5", 0 gives "0" and -5
// gives "-5".
std::string signedCount(long long value) { return (value > 0 ? "+" : "") + std::to_string(value); }

// The caption grows with a wide canvas, so that it reads as well on a
// full-HD picture seen whole as on a small one.
double captionScale(int canvasWidth) { return std::max(1.0, double(canvasWidth) / double(minimumWidth)); }

std::unique_ptr<CCanvas> blankPicture(int mapWidth, int mapHeight)
{
    // Canvas sides in int: the option limits keep the image far below that.
    const int width = std::max(mapWidth, minimumWidth);
    return std::make_unique<CCanvas>(width, mapHeight + int(std::ceil(captionHeight * captionScale(width))));
}

// Three lines of text and a bar under the map; the bar spans most of the
// width. Drawn at the caption's scale, on which the canvas is `width` wide.
void drawCaption(CCanvas& canvas, int top, const std::string& lines0, const std::string& line1,
                 const std::string& line2, CRgb (*colourAt)(double), const std::vector<CBarTick>& ticks,
                 const std::string& scaleNote)
{
    canvas.flushPixels();
    const double scale = captionScale(canvas.width());
    const double width = canvas.width() / scale;
    cairo_t* cr = canvas.context();
    cairo_save(cr);
    cairo_scale(cr, scale, scale);
    const double at = top / scale;
    canvas.setColour({0, 0, 0});
    // A line longer than the canvas (two settings named with their scene and
    // rule) is set smaller, so that all of it shows.
    const double room = width - 20.0;
    const auto fitted = [&](const std::string& line, double size, bool bold) {
        const double width = canvas.textWidth(line, size, bold);
        return width > room ? size * room / width : size;
    };
    canvas.text(10, at + 18, lines0, fitted(lines0, 13.0, true), true);
    canvas.text(10, at + 36, line1, fitted(line1, 12.0, false));
    canvas.text(10, at + 53, line2, fitted(line2, 12.0, false));
    const double barWidth = width - 40.0;
    drawColourBar(canvas, 20, at + 64, barWidth, 16, colourAt, ticks);
    canvas.setColour({90, 90, 90});
    canvas.text(20, at + 112, scaleNote, 10.0);
    cairo_restore(cr);
}

// Sets the map's pixel (x, y) as a square of zoom x zoom canvas pixels from (left, top).
void setZoomed(CCanvas& canvas, int left, int top, int zoom, int x, int y, const CRgb& colour)
{
    for (int dy = 0; dy < zoom; ++dy)
        for (int dx = 0; dx < zoom; ++dx)
            canvas.setPixel(left + x * zoom + dx, top + y * zoom + dy, colour);
}

std::string scaleNote(CCountScale scale)
{
    return scale == CCountScale::logarithmic ? "colour by log(1 + count) (logarithmic scale)"
                                             : "colour in proportion to the count (linear scale)";
}

// The same for signed changes, each coloured by its size and its sign.
std::string changeScaleNote(CCountScale scale)
{
    return scale == CCountScale::logarithmic
               ? "colour by log(1 + |change|), red for more, blue for fewer (logarithmic scale)"
               : "colour in proportion to the change, red for more, blue for fewer (linear scale)";
}

// "+12.5 %" of the first total, or "" when the first is none.
std::string percentChange(long long first, long long second)
{
    // A change from zero has no percentage, and the division below would fail; the caller leaves
    // out the brackets for an empty text.
    if (first == 0)
        return {};
    // From 200 to 150 is -50 / 200, written "-25.0 %".
    const double percent = 100.0 * double(second - first) / double(first);
    return std::string(percent > 0.0 ? "+" : "") + fixedDecimals(percent, 1) + " %";
}

CRgb sequentialAt(double t) { return sequentialColour(t); }
// The bar counts from 0 to 1 but the colours from -1 to 1, so its middle, 0.5, becomes 0: no
// change.
CRgb divergingAt(double t) { return divergingColour(2.0 * t - 1.0); }

}  // namespace

int costPictureZoom(int width, int height)
{
    const int wide = (minimumWidth + width - 1) / std::max(1, width);
    const int tall = zoomedRows / std::max(1, height);
    return std::max(1, std::min(wide, tall));
}

std::unique_ptr<CCanvas> costPicture(const CPixelCounts& counts, CCostCounter counter, const std::string& settingText,
                                     CCountScale scale, long long rangeMaximum)
{
    const int zoom = costPictureZoom(counts.width, counts.height);
    std::unique_ptr<CCanvas> canvas = blankPicture(counts.width * zoom, counts.height * zoom);
    if (!canvas->problem().empty())
        return canvas;

    const CCountVector& values = counterValues(counts, counter);
    const long long most = values.empty() ? 0 : *std::max_element(values.begin(), values.end());
    const long long maximum = std::max(most, rangeMaximum);
    const long long total = std::accumulate(values.begin(), values.end(), 0LL);
    const CImage map = costMap(counts, counter, scale, maximum);
    for (int y = 0; y < counts.height; ++y) {
        for (int x = 0; x < counts.width; ++x) {
            const std::uint8_t* rgb = map.pixel(x, y);
            setZoomed(*canvas, 0, 0, zoom, x, y, {rgb[0], rgb[1], rgb[2]});
        }
    }

    std::vector<CBarTick> ticks;
    for (const long long value : scaleTicks(scale, maximum))
        ticks.push_back({scalePosition(scale, double(value), double(maximum)), countText(counter, value)});
    const double mean = values.empty() ? 0.0 : double(total) / double(values.size());
    const bool time = counter == CCostCounter::nanoseconds;
    drawCaption(*canvas, counts.height * zoom,
                std::string(counterTitle(counter)) +
                    (time ? " (its rays, on the steady clock; noisy)" : " (camera, shadow and reflected rays)"),
                settingText, figuresLine(counter, total, mean, most, maximum), sequentialAt, ticks,
                time ? scaleNote(scale) + "; the packet tracer shares a packet's time among its pixels"
                     : scaleNote(scale));
    return canvas;
}

std::unique_ptr<CCanvas> differencePicture(const CPixelCounts& first, const CPixelCounts& second,
                                           CCostCounter counter, const std::string& firstText,
                                           const std::string& secondText, CCountScale scale)
{
    // White means no change, so a grey frame shows where the map ends.
    constexpr int frame = 1;
    const int zoom = costPictureZoom(second.width, second.height);
    const int mapWidth = second.width * zoom, mapHeight = second.height * zoom;
    std::unique_ptr<CCanvas> canvas = blankPicture(mapWidth + 2 * frame, mapHeight + 2 * frame);
    if (!canvas->problem().empty())
        return canvas;

    const CCountVector& a = counterValues(first, counter);
    const CCountVector& b = counterValues(second, counter);
    long long largest = 0, lowest = 0, highest = 0;
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        largest = std::max(largest, std::llabs(b[i] - a[i]));
        lowest = std::min(lowest, b[i] - a[i]);
        highest = std::max(highest, b[i] - a[i]);
    }
    for (int y = 0; y < second.height; ++y) {
        for (int x = 0; x < second.width; ++x) {
            const std::size_t i = second.index(x, y);
            setZoomed(*canvas, frame, frame, zoom, x, y, differenceColour(scale, i < n ? b[i] - a[i] : 0, largest));
        }
    }
    const CRgb frameColour{110, 110, 110};
    for (int x = 0; x < mapWidth + 2 * frame; ++x) {
        canvas->setPixel(x, 0, frameColour);
        canvas->setPixel(x, mapHeight + frame, frameColour);
    }
    for (int y = 0; y < mapHeight + 2 * frame; ++y) {
        canvas->setPixel(0, y, frameColour);
        canvas->setPixel(mapWidth + frame, y, frameColour);
    }

    // The bar runs from the largest decrease to the largest increase.
    std::vector<CBarTick> ticks;
    for (const long long value : scaleTicks(scale, largest)) {
        const double half = 0.5 * scalePosition(scale, double(value), double(largest));
        ticks.push_back({0.5 + half, signedCount(value)});
        if (value > 0)
            ticks.push_back({0.5 - half, signedCount(-value)});
    }
    const long long totalA = std::accumulate(a.begin(), a.end(), 0LL);
    const long long totalB = std::accumulate(b.begin(), b.end(), 0LL);
    const std::string percent = percentChange(totalA, totalB);
    drawCaption(*canvas, mapHeight + 2 * frame,
                std::string(counterTitle(counter)) + ": second minus first (red more, blue fewer)",
                "first: " + firstText + "   second: " + secondText,
                "totals " + std::to_string(totalA) + " and " + std::to_string(totalB) + " (" +
                    counterStatistic(counter) + "), change " + signedCount(totalB - totalA) +
                    (percent.empty() ? "" : " (" + percent + ")") + "; per pixel " +
                    signedCount(lowest) + " to " + signedCount(highest),
                divergingAt, ticks, changeScaleNote(scale));
    return canvas;
}
