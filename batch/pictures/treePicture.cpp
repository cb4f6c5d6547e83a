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

namespace {

// The world's axes by number, as a box's bounds are read.
const int xAxis = 0, yAxis = 1, zAxis = 2;

double lowOf(const CBoundingBox& box, int axis)
{
    return axis == xAxis ? box.xmin : axis == yAxis ? box.ymin : box.zmin;
}
double highOf(const CBoundingBox& box, int axis)
{
    return axis == xAxis ? box.xmax : axis == yAxis ? box.ymax : box.zmax;
}

// The box of the world the picture shows. Which cells and objects show is
// decided on the ground (x-z), so that both views show the same cells.
struct CArea {
    double zmin = 0.0, zmax = 0.0, xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;

    void include(double z, double x, double y)
    {
        zmin = std::min(zmin, z);
        zmax = std::max(zmax, z);
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
    }
    bool overlaps(const CBoundingBox& box) const
    {
        return box.zmax >= zmin && box.zmin <= zmax && box.xmax >= xmin && box.xmin <= xmax;
    }
};

CArea areaOf(const CTreeScene& scene) { return {scene.zmin, scene.zmax, scene.xmin, scene.xmax, scene.ymin, scene.ymax}; }

// The direction of the camera ray through the image point (xs, ys), as the pixel loop makes it.
CVec3df cameraDirection(const CCamera& camera, float xs, float ys)
{
    return ((-camera.w + camera.u * xs) + camera.v * ys).normalise();
}

// The camera and where a grid of its rays first meets the scene.
CArea cameraArea(const CEyeRayHit& eyeRayHit, const CCamera& camera, const CFrame& frame)
{
    CArea area{camera.eye[2], camera.eye[2], camera.eye[0], camera.eye[0], camera.eye[1], camera.eye[1]};
    const int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        for (int j = 0; j <= steps; ++j) {
            const float ys = (2.0f * float(i) / float(steps) - 1.0f) * frame.T;
            const float xs = (2.0f * float(j) / float(steps) - 1.0f) * frame.A;
            const CVec3df d = cameraDirection(camera, xs, ys);
            float t = 0.0f;
            if (eyeRayHit(d, t)) {
                area.include(camera.eye[2] + d[2] * t, camera.eye[0] + d[0] * t, camera.eye[1] + d[1] * t);
            }
        }
    }
    return area;
}

// One world axis along one picture axis: pixels from origin, growing with
// the world coordinate or, reversed, against it.
struct CAxisMap {
    int axis = xAxis;
    double origin = 0.0;  // the picture coordinate of start
    double start = 0.0;   // the world coordinate at the plot's left or top edge
    double scale = 1.0;   // pixels per world unit
    bool reversed = false;

    double at(double world) const { return origin + (reversed ? start - world : world - start) * scale; }
    // A box's extent on this axis, in pixels from its lower to its higher end.
    double low(const CBoundingBox& box) const { return std::min(at(lowOf(box, axis)), at(highOf(box, axis))); }
    double high(const CBoundingBox& box) const { return std::max(at(lowOf(box, axis)), at(highOf(box, axis))); }
};

// A view: a plane of the world mapped onto a rectangle of the picture.
struct CView {
    CAxisMap across, down;
    double width = 0.0, height = 0.0;  // in pixels

    double left() const { return across.origin; }
    double top() const { return down.origin; }
    double below() const { return top() + height; }
    double px(const CVec3df& point) const { return across.at(point[across.axis]); }
    double py(const CVec3df& point) const { return down.at(point[down.axis]); }
};

CRgb sequentialAt(double t) { return sequentialColour(t); }

const int plotWidth = 1000;
const int marginLeft = 70, marginRight = 30, marginTop = 56, marginBottom = 150;
const int minPlotHeight = 180, maxPlotHeight = 640;
// The side view lies under the view from above, on its columns of z.
const int sideGap = 34, minSideHeight = 120, maxSideHeight = 360;
// Under a row of views: the axes' numbers and names, and room before the next.
const int rowFoot = 50;
// Above each row when the picture shows several trees: the tree's heading.
const int rowHeading = 26;

// What the picture shows and at what scale: the part of the world, and the
// two views' sizes; every row of trees shares them.
struct CPlot {
    CArea area;
    double zScale = 1.0, xScale = 1.0, yScale = 1.0;  // pixels per world unit
    double height = 0.0;                              // of the view from above, in pixels
    double sideHeight = 0.0;                          // of the side view; both are plotWidth wide

    // Of one tree's two views, from the top of the first to the foot of the second.
    double rowHeight() const { return std::ceil(height) + sideGap + sideHeight; }

    // The view from above, x-z: z decreasing to the right (along the fence,
    // away from the camera) and x increasing downwards.
    CView topView(double top) const
    {
        return {{zAxis, double(marginLeft), area.zmax, zScale, true}, {xAxis, top, area.xmin, xScale, false},
                double(plotWidth), height};
    }
    // The view from the side, z-y, from +x towards -x under the view from
    // above: z on its columns, y increasing upwards.
    CView sideView(double top) const
    {
        return {{zAxis, double(marginLeft), area.zmax, zScale, true},
                {yAxis, top + std::ceil(height) + sideGap, area.ymax, yScale, true}, double(plotWidth), sideHeight};
    }
};

// What to show: the scene's box in view with a little room around it; one
// scale for all axes unless a view would be too thin, too tall or too wide.
CPlot plotOf(const CTreeScene& scene)
{
    CPlot plot;
    CArea& area = plot.area;
    area = areaOf(scene);
    // Never thinner than a few units.
    const double zPad = std::max(2.0, 0.04 * (area.zmax - area.zmin));
    const double xPad = std::max(2.0, 0.08 * (area.xmax - area.xmin));
    const double yPad = std::max(2.0, 0.08 * (area.ymax - area.ymin));
    area.zmin -= zPad;
    area.zmax += zPad;
    area.xmin -= xPad;
    area.xmax += xPad;
    area.ymin -= yPad;
    area.ymax += yPad;

    plot.zScale = plotWidth / (area.zmax - area.zmin);
    const double naturalHeight = (area.xmax - area.xmin) * plot.zScale;
    plot.height = std::clamp(naturalHeight, double(minPlotHeight), double(maxPlotHeight));
    plot.xScale = plot.height / (area.xmax - area.xmin);
    const double naturalSide = (area.ymax - area.ymin) * plot.zScale;
    plot.sideHeight = std::round(std::clamp(naturalSide, double(minSideHeight), double(maxSideHeight)));
    plot.yScale = plot.sideHeight / (area.ymax - area.ymin);
    return plot;
}

// The camera in a view's plane and far points along the edge rays of its
// field of view there and along its line of sight, in world coordinates of
// the view's axes (across, down): from above the middle row's edges, from
// the side the middle column's.
struct CSight {
    double ea = 0.0, eb = 0.0;  // the eye
    double la = 0.0, lb = 0.0, ra = 0.0, rb = 0.0, ma = 0.0, mb = 0.0;
    bool seen = true;  // false when the line of sight runs across the plane
};

CSight sightOf(const CCamera& camera, const CFrame& frame, const CArea& area, const CView& view, bool fromAbove)
{
    const int a = view.across.axis, b = view.down.axis;
    CSight sight;
    sight.ea = camera.eye[a];
    sight.eb = camera.eye[b];
    // Well beyond the plot.
    const double reach =
        4.0 * ((area.zmax - area.zmin) + (area.xmax - area.xmin) + (area.ymax - area.ymin));
    auto towards = [&](const CVec3df& d, double& pa, double& pb) {
        const double length = std::hypot(double(d[a]), double(d[b]));
        if (length < 1e-6) {
            sight.seen = false;
            return;
        }
        pa = sight.ea + reach * d[a] / length;
        pb = sight.eb + reach * d[b] / length;
    };
    const float edgeX = fromAbove ? frame.A : 0.0f, edgeY = fromAbove ? 0.0f : frame.T;
    towards(cameraDirection(camera, -edgeX, -edgeY), sight.la, sight.lb);
    towards(cameraDirection(camera, edgeX, edgeY), sight.ra, sight.rb);
    towards(cameraDirection(camera, 0.0f, 0.0f), sight.ma, sight.mb);
    return sight;
}

// The horizontal field of view, filled, under everything else.
void fillFieldOfView(cairo_t* cr, const CView& view, const CSight& sight)
{
    if (!sight.seen)
        return;
    cairo_move_to(cr, view.across.at(sight.ea), view.down.at(sight.eb));
    cairo_line_to(cr, view.across.at(sight.la), view.down.at(sight.lb));
    cairo_line_to(cr, view.across.at(sight.ra), view.down.at(sight.rb));
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1.0, 0.55, 0.0, 0.18);
    cairo_fill(cr);
}

// Cells, empty ones first and then the others farthest from the viewer
// first, so that of the cells that lie over one another in this view the
// nearest that lists an object shows, and empty space is seen through (the
// leaves are disjoint boxes: along a line of sight the nearest is the one
// whose near face is nearest); then every cell's outline over all of them.
void drawCells(CCanvas& canvas, const CView& view, std::vector<const CTreeCell*> shown, int maxObjects,
               bool fromAbove)
{
    const auto near = [&](const CTreeCell* cell) { return fromAbove ? cell->box.ymax : cell->box.xmax; };
    std::stable_sort(shown.begin(), shown.end(), [&](const CTreeCell* p, const CTreeCell* q) {
        if ((p->objects > 0) != (q->objects > 0))
            return q->objects > 0;
        return near(p) < near(q);
    });
    cairo_t* cr = canvas.context();
    auto cellRectangle = [&](const CTreeCell* cell) {
        const double x0 = view.across.low(cell->box), x1 = view.across.high(cell->box);
        const double y0 = view.down.low(cell->box), y1 = view.down.high(cell->box);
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
        if (view.across.high(cell->box) - view.across.low(cell->box) >= 4.0 &&
            view.down.high(cell->box) - view.down.low(cell->box) >= 4.0)
            cellRectangle(cell);
    cairo_stroke(cr);
}

// The objects' outlines: thin objects (the fence's panels) seen edge-on are bars. Seen through
// (opacity below 1), many objects over one another leave the cells visible.
void drawObjects(CCanvas& canvas, const CView& view, const CArea& area, const std::vector<CBoundingBox>& objects,
                 double opacity)
{
    cairo_t* cr = canvas.context();
    if (opacity < 1.0)
        cairo_set_source_rgba(cr, 200 / 255.0, 30 / 255.0, 30 / 255.0, opacity);
    else
        canvas.setColour({200, 30, 30});
    for (const CBoundingBox& b : objects) {
        if (!area.overlaps(b))
            continue;
        double x0 = view.across.low(b), x1 = view.across.high(b);
        double y0 = view.down.low(b), y1 = view.down.high(b);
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

// A dashed line from (x, y) to (x1, y1), in the camera's colour.
void lineOfSight(cairo_t* cr, double x, double y, double x1, double y1)
{
    cairo_set_source_rgb(cr, 0.9, 0.45, 0.0);
    cairo_set_line_width(cr, 1.5);
    const double dashes[] = {5.0, 4.0};
    cairo_set_dash(cr, dashes, 2, 0.0);
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0.0);
}

void cameraDot(cairo_t* cr, double x, double y)
{
    cairo_arc(cr, x, y, 5.0, 0.0, 2.0 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_fill(cr);
}

// The field of view's edges, its line of sight and the camera over everything.
void drawCamera(cairo_t* cr, const CView& view, const CSight& sight)
{
    const double ex = view.across.at(sight.ea), ey = view.down.at(sight.eb);
    if (sight.seen) {
        cairo_set_source_rgb(cr, 0.9, 0.45, 0.0);
        cairo_set_line_width(cr, 1.5);
        for (const auto& [a, b] : {std::pair<double, double>{sight.la, sight.lb}, {sight.ra, sight.rb}}) {
            cairo_move_to(cr, ex, ey);
            cairo_line_to(cr, view.across.at(a), view.down.at(b));
            cairo_stroke(cr);
        }
        lineOfSight(cr, ex, ey, view.across.at(sight.ma), view.down.at(sight.mb));
    }
    cameraDot(cr, ex, ey);
}

// The view's frame and the numbers on its axes in world units; the numbers
// across only when acrossNumbers (the views of a row share their columns).
void drawAxes(CCanvas& canvas, const CView& view, const CArea& area, bool acrossNumbers)
{
    cairo_t* cr = canvas.context();
    canvas.setColour({0, 0, 0});
    cairo_set_line_width(cr, 1.0);
    cairo_rectangle(cr, view.left() + 0.5, view.top() + 0.5, view.width - 1.0, view.height - 1.0);
    cairo_stroke(cr);
    auto ticks = [](double low, double high, auto mark) {
        const double step = roundStep(high - low);
        for (double w = std::ceil(low / step) * step; w <= high; w += step)
            mark(w, shortNumber(std::abs(w) < step * 1e-6 ? 0.0 : w));
    };
    const auto lowOn = [&](int axis) { return axis == zAxis ? area.zmin : axis == xAxis ? area.xmin : area.ymin; };
    const auto highOn = [&](int axis) { return axis == zAxis ? area.zmax : axis == xAxis ? area.xmax : area.ymax; };
    ticks(lowOn(view.across.axis), highOn(view.across.axis), [&](double w, const std::string& label) {
        const double at = std::round(view.across.at(w)) + 0.5;
        cairo_move_to(cr, at, view.below());
        cairo_line_to(cr, at, view.below() + 5);
        cairo_stroke(cr);
        if (acrossNumbers)
            canvas.text(at - canvas.textWidth(label, 11) / 2, view.below() + 18, label, 11);
    });
    ticks(lowOn(view.down.axis), highOn(view.down.axis), [&](double w, const std::string& label) {
        const double at = std::round(view.down.at(w)) + 0.5;
        cairo_move_to(cr, view.left() - 5, at);
        cairo_line_to(cr, view.left(), at);
        cairo_stroke(cr);
        canvas.text(view.left() - 8 - canvas.textWidth(label, 11), at + 4, label, 11);
    });
}

// The name of a view's down axis along the left of the picture, centred on it.
void drawDownName(CCanvas& canvas, const CView& view, const std::string& name)
{
    cairo_t* cr = canvas.context();
    cairo_save(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, name.c_str(), &extents);
    cairo_move_to(cr, 16, view.top() + view.height / 2 + extents.x_advance / 2);
    cairo_rotate(cr, -M_PI / 2);
    cairo_show_text(cr, name.c_str());
    cairo_restore(cr);
}

// The title and the line under it: the view, the cells when one tree shows,
// and the scales that differ.
void drawTitle(CCanvas& canvas, const CPlot& plot, const std::string& settingText, CTreeView view,
               const std::string& sceneNote, const std::string& cellNote)
{
    const double stretch = plot.xScale / plot.zScale, sideStretch = plot.yScale / plot.zScale;
    canvas.setColour({0, 0, 0});
    canvas.text(marginLeft, 22, "BSP tree seen from above (x-z plane) and from the side (z-y, from +x): " + settingText,
                14, true);
    std::string viewNote = !sceneNote.empty()            ? sceneNote
                           : view == CTreeView::camera ? "view: what the camera sees"
                                                       : "view: the whole scene";
    if (!cellNote.empty())
        viewNote += ";  " + cellNote;
    if (std::abs(stretch - 1.0) > 0.01)
        viewNote += ";  x drawn " + fixedDecimals(stretch, 1) + " times the scale of z";
    if (std::abs(sideStretch - 1.0) > 0.01)
        viewNote += ";  y drawn " + fixedDecimals(sideStretch, 1) + " times the scale of z";
    canvas.text(marginLeft, 42, viewNote, 11);
}

// The colour bar of the cells' fill, labelled in objects.
void drawFillLegend(CCanvas& canvas, double left, double top, int maxObjects)
{
    canvas.text(left, top + 12, "objects listed in a leaf cell", 11, true);
    canvas.text(left, top + 70, "where cells lie over one another, the nearest that lists an object shows", 10);
    canvas.text(left, top + 84, "(empty cells are seen through): from above the highest, from the side the nearest +x", 10);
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

// The symbols for an object, the camera and its field of view.
void drawSymbolLegend(CCanvas& canvas, double left, double top, const CCamera& camera, const CFrame& frame,
                      int imageWidth, int imageHeight)
{
    cairo_t* cr = canvas.context();
    canvas.setColour({200, 30, 30});
    cairo_rectangle(cr, left, top + 8, 26, 3);
    cairo_fill(cr);
    canvas.setColour({0, 0, 0});
    canvas.text(left + 34, top + 14, "object: a thin one seen edge-on is a bar, any other its outline", 11);
    cairo_arc(cr, left + 13, top + 32, 5.0, 0.0, 2.0 * M_PI);
    cairo_fill(cr);
    const double horizontalFov = 2.0 * std::atan(double(frame.A)) * 180.0 / M_PI;
    canvas.text(left + 34, top + 36,
                "camera at x " + shortNumber(camera.eye[0]) + ", y " + shortNumber(camera.eye[1]) + ", z " +
                    shortNumber(camera.eye[2]) +
                    ";  field of view " + fixedDecimals(horizontalFov, 1) + " deg across a " +
                    std::to_string(imageWidth) + "x" + std::to_string(imageHeight) + " image",
                11);
    cairo_set_source_rgba(cr, 1.0, 0.55, 0.0, 0.35);
    cairo_rectangle(cr, left, top + 48, 26, 10);
    cairo_fill(cr);
    canvas.setColour({0, 0, 0});
    canvas.text(left + 34, top + 58, "field of view, across from above and up from the side (dashed: line of sight)",
                11);
}

// A scale bar of a round length, some 150 pixels on the z axis.
void drawScaleBar(CCanvas& canvas, double left, double top, double zScale)
{
    cairo_t* cr = canvas.context();
    const double barUnits = roundStep(150.0 / zScale * 6.0);
    const double barPixels = barUnits * zScale;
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

// Inside a view's rectangle only.
template <typename Draw>
void clipped(cairo_t* cr, const CView& view, Draw draw)
{
    cairo_save(cr);
    cairo_rectangle(cr, view.left(), view.top(), view.width, view.height);
    cairo_clip(cr);
    draw();
    cairo_restore(cr);
}

// "48 leaf cells, 48 in view"
std::string cellNote(std::size_t cellCount, std::size_t shownCount)
{
    return std::to_string(cellCount) + " leaf cells, " + std::to_string(shownCount) + " in view";
}

// How opaque the objects' outlines are drawn over the cells: as given for a
// scene of up to a few thousand objects, fainter for more (a model's
// triangles), so that the cells under them still show.
double outlineOpacity(std::size_t objects, double opacity)
{
    constexpr double fewObjects = 1000.0;
    return objects <= std::size_t(fewObjects) ? opacity : std::max(0.04, opacity * fewObjects / double(objects));
}

// One tree's row: its views from above and from the side, with their axes.
void drawRow(CCanvas& canvas, const CPlot& plot, double top, const std::vector<const CTreeCell*>& shown,
             int maxObjects, const std::vector<CBoundingBox>& objects, const CCamera& camera, const CFrame& frame)
{
    cairo_t* cr = canvas.context();
    const CView above = plot.topView(top), side = plot.sideView(top);
    const CSight sightAbove = sightOf(camera, frame, plot.area, above, true);
    const CSight sightSide = sightOf(camera, frame, plot.area, side, false);
    clipped(cr, above, [&] {
        canvas.setColour({236, 236, 236});
        cairo_paint(cr);
        fillFieldOfView(cr, above, sightAbove);
        drawCells(canvas, above, shown, maxObjects, true);
        drawObjects(canvas, above, plot.area, objects, outlineOpacity(objects.size(), 1.0));
        drawCamera(cr, above, sightAbove);
    });
    clipped(cr, side, [&] {
        canvas.setColour({236, 236, 236});
        cairo_paint(cr);
        fillFieldOfView(cr, side, sightSide);
        drawCells(canvas, side, shown, maxObjects, false);
        // From the side the objects of a whole scene lie over one another.
        drawObjects(canvas, side, plot.area, objects, outlineOpacity(objects.size(), 0.3));
        drawCamera(cr, side, sightSide);
    });
    drawAxes(canvas, above, plot.area, false);
    drawAxes(canvas, side, plot.area, true);
    const std::string alongName = "z (world units)";
    canvas.text(side.left() + plotWidth / 2 - canvas.textWidth(alongName, 11) / 2, side.below() + 34, alongName, 11);
    drawDownName(canvas, above, "x (world units)");
    drawDownName(canvas, side, "y (world units, up)");
}

}  // namespace

CTreeScene treeScene(const CBoundingBox& sceneBox, const CEyeRayHit& eyeRayHit, const CObject* objects,
                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view)
{
    const CFrame frame = makeFrame(camera.fov, std::max(imageWidth, 1), std::max(imageHeight, 1));
    const CBoundingBox& box = sceneBox;
    CArea area{box.zmin, box.zmax, box.xmin, box.xmax, box.ymin, box.ymax};
    if (view == CTreeView::camera)
        area = cameraArea(eyeRayHit, camera, frame);
    area.include(camera.eye[2], camera.eye[0], camera.eye[1]);
    CTreeScene scene{area.zmin, area.zmax, area.xmin, area.xmax, area.ymin, area.ymax, {}, {}};
    // Only what the picture can show: the objects over the ground in view, with its room around it.
    const CArea shown = plotOf(scene).area;
    for (const CObject* object = objects; object != nullptr; object = object->next)
        if (shown.overlaps(object->box))
            scene.objects.push_back(object->box);
    return scene;
}

std::unique_ptr<CCanvas> treePicture(const CTreeScene& scene, const std::vector<CRuleTree>& trees,
                                     const CCamera& camera, int imageWidth, int imageHeight, CTreeView view,
                                     const std::string& settingText)
{
    const CFrame frame = makeFrame(camera.fov, std::max(imageWidth, 1), std::max(imageHeight, 1));
    const CPlot plot = plotOf(scene);
    // Several trees are rows under headings, one below the other.
    const double heading = trees.size() > 1 ? rowHeading : 0.0;
    const double rowStep = heading + plot.rowHeight() + rowFoot;
    auto rowTop = [&](std::size_t row) { return marginTop + heading + double(row) * rowStep; };
    const double lastBelow = rowTop(std::max<std::size_t>(trees.size(), 1) - 1) + plot.rowHeight();
    auto canvas = std::make_unique<CCanvas>(marginLeft + plotWidth + marginRight,
                                            int(std::ceil(lastBelow)) + rowFoot - 20 + marginBottom);
    if (!canvas->problem().empty())
        return canvas;

    // One fill scale for every tree.
    int maxObjects = 0;
    for (const CRuleTree& tree : trees)
        for (const CTreeCell& cell : tree.cells)
            maxObjects = std::max(maxObjects, cell.objects);
    std::string singleNote;
    for (std::size_t row = 0; row < trees.size(); ++row) {
        std::vector<const CTreeCell*> shown;
        for (const CTreeCell& cell : trees[row].cells)
            if (plot.area.overlaps(cell.box))
                shown.push_back(&cell);
        const double top = rowTop(row);
        drawRow(*canvas, plot, top, shown, maxObjects, scene.objects, camera, frame);
        const std::string note = cellNote(trees[row].cells.size(), shown.size());
        if (trees.size() == 1) {
            singleNote = note;
        } else {
            canvas->setColour({0, 0, 0});
            canvas->text(marginLeft, top - 9, trees[row].rule + " rule: " + note, 12, true);
        }
    }

    drawTitle(*canvas, plot, settingText, view, scene.viewNote, singleNote);
    const double legendTop = lastBelow + 50;
    drawFillLegend(*canvas, marginLeft, legendTop, maxObjects);
    const double symbols = marginLeft + 470;
    drawSymbolLegend(*canvas, symbols, legendTop, camera, frame, imageWidth, imageHeight);
    drawScaleBar(*canvas, symbols, legendTop + 76, plot.zScale);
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
