#include "batch/pictures/treePicture.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "display/countScale.h"
#include "batch/options/numberText.h"
#include "batch/pictures/colourBar.h"
#include "display/colourMap.h"
#include "display/camera.h"
#include "display/frame.h"
#include "geometry/object.h"
#include "tracer/rayTracer.h"

namespace {

// A rectangle of the x-z plane.
struct CArea {
    double zmin = 0.0, zmax = 0.0, xmin = 0.0, xmax = 0.0;

    void include(double z, double x)
    {
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
    }
    bool overlaps(const CBoundingBox& box) const
    {
        return box.zmax >= zmin && box.zmin <= zmax && box.xmax >= xmin && box.xmin <= xmax;
    }
};

// The direction of the camera ray through the image point (xs, ys), as the pixel loop makes it.
CVec3df cameraDirection(const CCamera& camera, float xs, float ys)
{
    return ((-camera.w + camera.u * xs) + camera.v * ys).normalise();
}

// The camera and where a grid of its rays first meets the scene. The rays
// count on the calling thread's counters, which every frame resets first.
CArea cameraArea(CRayTracer& tracer, const CCamera& camera, const CFrame& frame)
{
    CArea area{camera.eye[2], camera.eye[2], camera.eye[0], camera.eye[0]};
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const float ys = (2.0f * float(i) / float(steps) - 1.0f) * frame.T;
            const float xs = (2.0f * float(j) / float(steps) - 1.0f) * frame.A;
            const CVec3df d = cameraDirection(camera, xs, ys);
            CRay ray(camera.eye, d);
            CHitList hits;
            tracer.intersect(ray, hits);
            if (hits.count > 0) {
                const float t = hits.hits[0].t;
                area.include(camera.eye[2] + d[2] * t, camera.eye[0] + d[0] * t);
            }
        }
    }
    return area;
}

// Maps world x-z to picture pixels: z decreasing to the right (along the fence,
// away from the camera) and x increasing downwards, so the picture is the
// scene seen from above.
struct CPlaneMap {
    double left = 0.0, top = 0.0;        // the plot area's corner in the picture
    double zStart = 0.0, xStart = 0.0;   // world z at the left edge, x at the top edge
    double zScale = 1.0, xScale = 1.0;   // pixels per world unit

    double px(double z) const { return left + (zStart - z) * zScale; }
    double py(double x) const { return top + (x - xStart) * xScale; }
};

CRgb sequentialAt(double t) { return sequentialColour(t); }

const int plotWidth = 1000;
const int marginLeft = 70, marginRight = 30, marginTop = 56, marginBottom = 150;
const int minPlotHeight = 180, maxPlotHeight = 640;

// The plot area of the picture and the part of the x-z plane it shows.
struct CPlot {
    CArea area;
    CPlaneMap map;
    double height = 0.0;  // in pixels; the width is plotWidth

    double below() const { return map.top + height; }
};

// What to show: the scene box and the camera, or what the camera sees, with
// a little room around it; one scale for both axes unless the picture would
// be too thin or too tall.
CPlot plotOf(CRayTracer& tracer, const CCamera& camera, const CFrame& frame, CTreeView view)
{
    const CBoundingBox& scene = tracer.root->box;
    CPlot plot;
    CArea& area = plot.area;
    area = {scene.zmin, scene.zmax, scene.xmin, scene.xmax};
    if (view == CTreeView::camera)
        area = cameraArea(tracer, camera, frame);
    area.include(camera.eye[2], camera.eye[0]);
    // Never thinner than a few units.
    const double zPad = std::max(2.0, 0.04 * (area.zmax - area.zmin));
    const double xPad = std::max(2.0, 0.08 * (area.xmax - area.xmin));
    area.zmin -= zPad;
    area.zmax += zPad;
    area.xmin -= xPad;
    area.xmax += xPad;

    CPlaneMap& map = plot.map;
    map.left = marginLeft;
    map.top = marginTop;
    map.zStart = area.zmax;
    map.xStart = area.xmin;
    map.zScale = plotWidth / (area.zmax - area.zmin);
    const double naturalHeight = (area.xmax - area.xmin) * map.zScale;
    plot.height = std::clamp(naturalHeight, double(minPlotHeight), double(maxPlotHeight));
    map.xScale = plot.height / (area.xmax - area.xmin);
    return plot;
}

// The camera on the plane and far points along the edge rays of the middle
// row and along its line of sight.
struct CSight {
    double ez = 0.0, ex = 0.0;  // the eye
    double lz = 0.0, lx = 0.0, rz = 0.0, rx = 0.0, mz = 0.0, mx = 0.0;
};

CSight sightOf(const CCamera& camera, const CFrame& frame, const CArea& area)
{
    CSight sight;
    sight.ez = camera.eye[2];
    sight.ex = camera.eye[0];
    const double reach = 4.0 * ((area.zmax - area.zmin) + (area.xmax - area.xmin));
    auto towards = [&](const CVec3df& d, double& z, double& x) {
        const double length = std::hypot(double(d[0]), double(d[2]));
        z = sight.ez + reach * d[2] / length;
        x = sight.ex + reach * d[0] / length;
    };
    towards(cameraDirection(camera, -frame.A, 0.0f), sight.lz, sight.lx);
    towards(cameraDirection(camera, frame.A, 0.0f), sight.rz, sight.rx);
    towards(cameraDirection(camera, 0.0f, 0.0f), sight.mz, sight.mx);
    return sight;
}

// The horizontal field of view, filled, under everything else.
void fillFieldOfView(cairo_t* cr, const CPlaneMap& map, const CSight& sight)
{
    cairo_move_to(cr, map.px(sight.ez), map.py(sight.ex));
    cairo_line_to(cr, map.px(sight.lz), map.py(sight.lx));
    cairo_line_to(cr, map.px(sight.rz), map.py(sight.rx));
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1.0, 0.55, 0.0, 0.18);
    cairo_fill(cr);
}

// Cells, emptiest first so that the fullest of cells above one another
// shows, then every cell's outline over all of them.
void drawCells(CCanvas& canvas, const CPlaneMap& map, const std::vector<const CTreeCell*>& shown, int maxObjects)
{
    cairo_t* cr = canvas.context();
    auto cellRectangle = [&](const CTreeCell* cell) {
        const double x0 = map.px(cell->box.zmax), x1 = map.px(cell->box.zmin);
        const double y0 = map.py(cell->box.xmin), y1 = map.py(cell->box.xmax);
        cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    };
    // Sharp edges: a whole fence's cells are far more than the picture has pixels.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    for (const CTreeCell* cell : shown) {
        cellRectangle(cell);
        canvas.setColour(sequentialColour(maxObjects > 0 ? double(cell->objects) / maxObjects : 0.0));
        cairo_fill(cr);
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
    // Outlines only where a cell is wide enough to show its fill inside them.
    cairo_set_line_width(cr, 0.6);
    canvas.setColour({40, 40, 40});
    for (const CTreeCell* cell : shown)
        if ((cell->box.zmax - cell->box.zmin) * map.zScale >= 4.0 && (cell->box.xmax - cell->box.xmin) * map.xScale >= 4.0)
            cellRectangle(cell);
    cairo_stroke(cr);
}

// The objects' outlines: panels seen edge-on are thin bars.
void drawObjects(CCanvas& canvas, const CPlot& plot, const CObject* objects)
{
    cairo_t* cr = canvas.context();
    const CPlaneMap& map = plot.map;
    canvas.setColour({200, 30, 30});
    for (const CObject* object = objects; object != nullptr; object = object->next) {
        const CBoundingBox& b = object->box;
        if (!plot.area.overlaps(b))
            continue;
        double x0 = map.px(b.zmax), x1 = map.px(b.zmin);
        double y0 = map.py(b.xmin), y1 = map.py(b.xmax);
        if (y1 - y0 < 3.0) {
            const double middle = 0.5 * (y0 + y1);
            y0 = middle - 1.5;
            y1 = middle + 1.5;
            cairo_rectangle(cr, x0, y0, std::max(x1 - x0, 1.0), y1 - y0);
            cairo_fill(cr);
        } else {
            cairo_set_line_width(cr, 1.5);
            cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
            cairo_stroke(cr);
        }
    }
}

// The field of view's edges, its line of sight and the camera over everything.
void drawCamera(cairo_t* cr, const CPlaneMap& map, const CSight& sight)
{
    cairo_set_source_rgb(cr, 0.9, 0.45, 0.0);
    cairo_set_line_width(cr, 1.5);
    for (const auto& [z, x] : {std::pair<double, double>{sight.lz, sight.lx}, {sight.rz, sight.rx}}) {
        cairo_move_to(cr, map.px(sight.ez), map.py(sight.ex));
        cairo_line_to(cr, map.px(z), map.py(x));
        cairo_stroke(cr);
    }
    const double dashes[] = {5.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    cairo_move_to(cr, map.px(sight.ez), map.py(sight.ex));
    cairo_line_to(cr, map.px(sight.mz), map.py(sight.mx));
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
    cairo_arc(cr, map.px(sight.ez), map.py(sight.ex), 5.0, 0.0, 2.0 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_fill(cr);
}

// The plot's frame and its axes in world units.
void drawAxes(CCanvas& canvas, const CPlot& plot)
{
    cairo_t* cr = canvas.context();
    const CPlaneMap& map = plot.map;
    const CArea& area = plot.area;
    canvas.setColour({0, 0, 0});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, map.left + 0.5, map.top + 0.5, plotWidth - 1.0, plot.height - 1.0);
    cairo_stroke(cr);
    const double zStep = roundStep(area.zmax - area.zmin);
    for (double z = std::ceil(area.zmin / zStep) * zStep; z <= area.zmax; z += zStep) {
        const double at = std::round(map.px(z)) + 0.5;
        cairo_move_to(cr, at, plot.below());
        cairo_line_to(cr, at, plot.below() + 5);
        cairo_stroke(cr);
        const std::string label = shortNumber(std::abs(z) < zStep * 1e-6 ? 0.0 : z);
        canvas.text(at - canvas.textWidth(label, 11) / 2, plot.below() + 18, label, 11);
    }
    const double xStep = roundStep(area.xmax - area.xmin);
    for (double x = std::ceil(area.xmin / xStep) * xStep; x <= area.xmax; x += xStep) {
        const double at = std::round(map.py(x)) + 0.5;
        cairo_move_to(cr, map.left - 5, at);
        cairo_line_to(cr, map.left, at);
        cairo_stroke(cr);
        const std::string label = shortNumber(std::abs(x) < xStep * 1e-6 ? 0.0 : x);
        canvas.text(map.left - 8 - canvas.textWidth(label, 11), at + 4, label, 11);
    }
    canvas.text(map.left + plotWidth / 2 - 120, plot.below() + 34, "z (world units; the fence runs towards -z)", 11);
    cairo_save(cr);
    cairo_move_to(cr, 16, map.top + plot.height / 2 + 40);
    cairo_rotate(cr, -M_PI / 2);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_show_text(cr, "x (world units)");
    cairo_restore(cr);
}

// The title and the line under it: the view, the cells and the scale of x.
void drawTitle(CCanvas& canvas, const CPlot& plot, const std::string& settingText, CTreeView view,
               std::size_t cellCount, std::size_t shownCount)
{
    const double stretch = plot.map.xScale / plot.map.zScale;
    canvas.setColour({0, 0, 0});
    canvas.text(plot.map.left, 22, "BSP tree seen from above (x-z plane): " + settingText, 14, true);
    std::string viewNote = view == CTreeView::camera ? "view: what the camera sees" : "view: the whole scene";
    viewNote += ";  " + std::to_string(cellCount) + " leaf cells, " + std::to_string(shownCount) + " in view";
    if (std::abs(stretch - 1.0) > 0.01)
        viewNote += ";  x drawn " + fixedDecimals(stretch, 1) + " times the scale of z";
    canvas.text(plot.map.left, 42, viewNote, 11);
}

// The colour bar of the cells' fill, labelled in objects.
void drawFillLegend(CCanvas& canvas, double left, double top, int maxObjects)
{
    canvas.text(left, top + 12, "objects listed in a leaf cell", 11, true);
    canvas.text(left, top + 70, "cells above one another (cut in y): the fullest shows", 10);
    std::vector<CBarTick> ticks;
    const std::vector<long long> values = [&] {
        std::vector<long long> v{0};
        const double step = maxObjects > 0 ? roundStep(maxObjects) : 1.0;
        for (double k = step; k < maxObjects * 0.9; k += step)
            v.push_back((long long)std::llround(k));
        if (maxObjects > 0)
            v.push_back(maxObjects);
        return v;
    }();
    for (const long long value : values)
        ticks.push_back({maxObjects > 0 ? double(value) / maxObjects : 0.0, std::to_string(value)});
    drawColourBar(canvas, left, top + 20, 360, 14, sequentialAt, ticks);
}

// The symbols for a panel, the camera and its field of view.
void drawSymbolLegend(CCanvas& canvas, double left, double top, const CSight& sight, const CFrame& frame,
                      int imageWidth, int imageHeight)
{
    cairo_t* cr = canvas.context();
    canvas.setColour({200, 30, 30});
    cairo_rectangle(cr, left, top + 8, 26, 3);
    cairo_fill(cr);
    canvas.setColour({0, 0, 0});
    canvas.text(left + 34, top + 14, "panel, seen edge-on (other objects: red outline)", 11);
    cairo_arc(cr, left + 13, top + 32, 5.0, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    const double horizontalFov = 2.0 * std::atan(double(frame.A)) * 180.0 / M_PI;
    canvas.text(left + 34, top + 36,
                "camera at x " + shortNumber(sight.ex) + ", z " + shortNumber(sight.ez) + ";  field of view " +
                    fixedDecimals(horizontalFov, 1) + " deg across a " + std::to_string(imageWidth) + "x" +
                    std::to_string(imageHeight) + " image",
                11);
    cairo_set_source_rgba(cr, 1.0, 0.55, 0.0, 0.35);
    cairo_rectangle(cr, left, top + 48, 26, 10);
    cairo_fill(cr);
    canvas.setColour({0, 0, 0});
    canvas.text(left + 34, top + 58, "field of view (dashed: line of sight)", 11);
}

// A scale bar of a round length, some 150 pixels on the z axis.
void drawScaleBar(CCanvas& canvas, double left, double top, const CPlaneMap& map)
{
    cairo_t* cr = canvas.context();
    const double barUnits = roundStep(150.0 / map.zScale * 6.0);
    const double barPixels = barUnits * map.zScale;
    cairo_set_line_width(cr, 2.0);
    cairo_move_to(cr, left, top);
    cairo_line_to(cr, left + barPixels, top);
    cairo_move_to(cr, left, top - 4);
    cairo_line_to(cr, left, top + 4);
    cairo_move_to(cr, left + barPixels, top - 4);
    cairo_line_to(cr, left + barPixels, top + 4);
    cairo_stroke(cr);
    canvas.text(left + barPixels + 8, top + 4, shortNumber(barUnits) + " units along z", 11);
}

}  // namespace

std::unique_ptr<CCanvas> treePicture(CRayTracer& tracer, const std::vector<CTreeCell>& cells, const CObject* objects,
                                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view,
                                     const std::string& settingText)
{
    const CFrame frame = makeFrame(camera.fov, std::max(imageWidth, 1), std::max(imageHeight, 1));
    const CPlot plot = plotOf(tracer, camera, frame, view);
    auto canvas = std::make_unique<CCanvas>(marginLeft + plotWidth + marginRight,
                                            marginTop + int(std::ceil(plot.height)) + marginBottom);
    if (!canvas->problem().empty())
        return canvas;
    cairo_t* cr = canvas->context();

    int maxObjects = 0;
    std::vector<const CTreeCell*> shown;
    for (const CTreeCell& cell : cells) {
        maxObjects = std::max(maxObjects, cell.objects);
        if (plot.area.overlaps(cell.box))
            shown.push_back(&cell);
    }
    std::stable_sort(shown.begin(), shown.end(),
                     [](const CTreeCell* a, const CTreeCell* b) { return a->objects < b->objects; });

    // The plot, clipped to its area.
    cairo_save(cr);
    cairo_rectangle(cr, plot.map.left, plot.map.top, plotWidth, plot.height);
    cairo_clip(cr);
    canvas->setColour({236, 236, 236});
    cairo_paint(cr);
    const CSight sight = sightOf(camera, frame, plot.area);
    fillFieldOfView(cr, plot.map, sight);
    drawCells(*canvas, plot.map, shown, maxObjects);
    drawObjects(*canvas, plot, objects);
    drawCamera(cr, plot.map, sight);
    cairo_restore(cr);

    drawAxes(*canvas, plot);
    drawTitle(*canvas, plot, settingText, view, cells.size(), shown.size());
    const double legendTop = plot.below() + 50;
    drawFillLegend(*canvas, plot.map.left, legendTop, maxObjects);
    const double symbols = plot.map.left + 420;
    drawSymbolLegend(*canvas, symbols, legendTop, sight, frame, imageWidth, imageHeight);
    drawScaleBar(*canvas, symbols, legendTop + 76, plot.map);
    return canvas;
}

std::string treeCellsCsv(const std::vector<CTreeCell>& cells)
{
    std::ostringstream text;
    text.precision(9);
    text << "xmin,xmax,ymin,ymax,zmin,zmax,objects\n";
    for (const CTreeCell& cell : cells) {
        const CBoundingBox& b = cell.box;
        text << b.xmin << ',' << b.xmax << ',' << b.ymin << ',' << b.ymax << ',' << b.zmin << ',' << b.zmax << ','
             << cell.objects << '\n';
    }
    return text.str();
}
