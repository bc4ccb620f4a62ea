// What the pointer is over: points against an element's polygons or
// rectangle, elements against elements, and the full-screen test.
#include <cmath>

#include "engine/system/numbers.h"
#include "scene/elements/element.h"
#include "scene/elements/element_visual.h"
#include "element_geometry.h"
#include "scene/scene.h"

namespace glint {

namespace {

// 90 degrees gives 16384 steps, a quarter of the table.
constexpr double kTableStepsPerDegree = 182.04445; // 65536 / 360

// Left of or on every edge in the stored point order; polygons listed the
// other way round contain nothing.
bool insidePolygon(const MHotspotPolygon& polygon, PolygonPoint q) {
    if (polygon.count() == 0)
        return false;
    // Pairs run up to the closing copy of the first point, so the last edge needs no wrap-around.
    for (size_t i = 0; i + 1 < polygon.points.size(); ++i) {
        PolygonPoint a = polygon.points[i], b = polygon.points[i + 1];
        // This is the cross product of edge and point. For a=(0,0) and b=(0,1), q=(1,0) gives 1
        // (inside) and q=(-1,0) gives -1 (outside); zero, on the edge, counts as inside.
        if ((b.y - a.y) * (q.x - a.x) - (q.y - a.y) * (b.x - a.x) < 0)
            return false;
    }
    return true;
}

// Within [0, size) from the rectangle's first edge; a mirrored element
// (negative size) spans (size, 0].
bool withinSpan(float fromPivot, float pivot, float size) {
    // u measures from the first edge: pivot 0.5, size 100 and fromPivot -30 give u = 20, which is
    // inside [0, 100).
    float u = fromPivot + pivot * size;
    if (size > 0)
        return u >= 0 && u < size;
    return size < 0 && u <= 0 && u > size;
}

float unscaled(float v, float scale) { return scale == 0 ? 0.0f : v / scale; }

// The element's own shape, without its crop element and hotspot.
bool shapeContains(const MElement& e, PolygonPoint point) {
    // Translates to the pivot point and turns by the negative angle, giving coordinates in the
    // element's unrotated frame.
    float dx = point.x - e.absX, dy = point.y - e.absY;
    SinCos back = tableSinCos(-e.absAngle);
    float lx = dx * back.cos + dy * back.sin;
    float ly = dy * back.cos - dx * back.sin;
    if (e.visual && !e.visual->polygons.empty()) {
        // Polygons are in unscaled coordinates, so the local point is divided by the scale; the
        // rectangle test below stays scaled.
        PolygonPoint q{unscaled(lx, e.absScaleX), unscaled(ly, e.absScaleY)};
        bool inHotspot = false;
        for (const MHotspotPolygon& polygon : e.visual->polygons) {
            if (!insidePolygon(polygon, q))
                continue;
            // An exclusion polygon containing the point wins, whatever the order of the polygons.
            if (polygon.kind == PolygonKind::Exclusion)
                return false;
            inHotspot = true;
        }
        if (inHotspot)
            return true;
        // Hotspot polygons replace the rectangle. A visual with only exclusion polygons still
        // falls through to the rectangle test.
        if (e.visual->hasHotspot())
            return false;
    }
    return withinSpan(lx, e.pivotX, e.absW) && withinSpan(ly, e.pivotY, e.absH);
}

PolygonPoint between(const MElement& from, const MElement& to, PolygonPoint point) {
    const MScene* a = from.owner();
    const MScene* b = to.owner();
    // Converted only when both scenes are known and differ.
    return a && b && a != b ? carryPoint(*a, *b, point) : point;
}

// Calls visit with the outline points of other (its hotspot's polygon
// points when it has them, else its corners) until visit returns true.
template <class Visit> void forEachOutlinePoint(const MElement& other, Visit visit) {
    const MElement& shape = other.hotspot ? *other.hotspot : other;
    if (shape.visual && shape.visual->hasHotspot()) {
        // Placed points turn by the positive angle, the inverse of the turn in shapeContains. The
        // closing copy of each polygon is not visited.
        SinCos turn = tableSinCos(shape.absAngle);
        for (const MHotspotPolygon& polygon : shape.visual->polygons) {
            if (polygon.kind != PolygonKind::Hotspot)
                continue;
            for (int i = 0; i < polygon.count(); ++i) {
                float px = polygon.points[i].x * shape.absScaleX, py = polygon.points[i].y * shape.absScaleY;
                PolygonPoint placed{shape.absX + px * turn.cos + py * turn.sin,
                                    shape.absY + py * turn.cos - px * turn.sin};
                if (visit(shape, placed))
                    return;
            }
        }
        return;
    }
    // Without hotspot polygons the corners are those of other itself, even when it has a hotspot
    // element.
    for (PolygonPoint corner : elementCorners(other))
        if (visit(other, corner))
            return;
}

} // namespace

SinCos tableSinCos(float degrees) {
    // NaN or infinite angles give sin 0, cos 1. fmod keeps the sign and the mask wraps negatives:
    // -90 degrees is -16384 steps, index 49152, the entry for 270 degrees.
    double steps = std::trunc(degrees * kTableStepsPerDegree);
    if (!std::isfinite(steps))
        return {};
    int index = static_cast<int>(static_cast<int64_t>(std::fmod(steps, 65536.0)) & (kTrigTableSize - 1));
    return {sinTable[index], cosTable[index]};
}

std::array<PolygonPoint, 4> elementCorners(const MElement& e) {
    return rectangleCorners(e.absX, e.absY, e.absW, e.absH, e.absAngle, e.pivotX, e.pivotY);
}

std::array<PolygonPoint, 4> rectangleCorners(float x, float y, float w, float h, float angle, float pivotX,
                                             float pivotY) {
    SinCos t = tableSinCos(angle);
    // c0 is the first corner: the pivot point moved back by pivotX x w along the turned x axis and
    // pivotY x h along the turned y axis. At angle 0 it is (x - pivotX x w, y - pivotY x h), and
    // the other corners add w and h along those axes.
    PolygonPoint c0{x - pivotX * w * t.cos - pivotY * h * t.sin, y - pivotY * h * t.cos + pivotX * w * t.sin};
    return {c0,
            {c0.x + w * t.cos, c0.y - w * t.sin},
            {c0.x + w * t.cos + h * t.sin, c0.y + h * t.cos - w * t.sin},
            {c0.x + h * t.sin, c0.y + h * t.cos}};
}

PolygonPoint carryPoint(const MScene& from, const MScene& to, PolygonPoint point) {
    const SceneCamera& a = from.camera;
    const SceneCamera& b = to.camera;
    // Into screen space through from's camera: taken relative to the centre, moved by the offset,
    // scaled, then moved back from the centre and shifted. The return line undoes the same steps
    // for to's camera.
    float screenX = (point.x - a.halfW + a.offsetX) * a.scaleX + a.halfW + a.shiftX;
    float screenY = (point.y - a.halfH + a.offsetY) * a.scaleY + a.halfH + a.shiftY;
    return {(screenX - b.halfW - b.shiftX) / b.scaleX + b.halfW - b.offsetX,
            (screenY - b.halfH - b.shiftY) / b.scaleY + b.halfH - b.offsetY};
}

bool MElement::hitTest(float x, float y) const {
    PolygonPoint point{x, y};
    // The crop element must contain the point first; it is tested without carrying the point into
    // its scene.
    if (cropElement && !shapeContains(*cropElement, point))
        return false;
    // A hotspot element alone decides, with the point carried into its scene.
    if (hotspot)
        return shapeContains(*hotspot, between(*this, *hotspot, point));
    return shapeContains(*this, point);
}

// mode > 0: true once mode points hit; 0: false once one misses; -k:
// false once k + 1 miss.
bool MElement::hitsElement(const MElement& other, int mode) const {
    int hits = 0, misses = 0;
    // The result starts as the answer given when no early stop happens: true for mode 0 or below,
    // false above. The lambda returns true to end the walk.
    bool result = mode <= 0;
    forEachOutlinePoint(other, [&](const MElement& from, PolygonPoint point) {
        PolygonPoint here = between(from, *this, point);
        if (hitTest(here.x, here.y))
            ++hits;
        else
            ++misses;
        // Mode 2 ends true at the second hit; mode -1 lets one point miss and ends false at the
        // second miss.
        if (mode > 0 && hits >= mode)
            result = true;
        else if (mode <= 0 && misses > -mode)
            result = false;
        else
            return false;
        return true;
    });
    return result;
}

bool MElement::coversScreen() const {
    const SceneCamera fallback;
    // Without an owner scene, a default camera supplies the screen size.
    const SceneCamera& area = owner() ? owner()->camera : fallback;
    // Needs a near-zero angle, a top-left corner no further right or down than half a pixel, and a
    // size at least the camera's full width and height less half a pixel.
    return std::fabs(absAngle) < 0.001f && absX - pivotX * absW <= 0.5f && absY - pivotY * absH <= 0.5f &&
           absW >= 2 * area.halfW - 0.5f && absH >= 2 * area.halfH - 0.5f;
}

PolygonPoint hintPoint(const MElement& element) {
    const MElement& shape = element.hotspot ? *element.hotspot : element;
    float x = shape.absX, y = shape.absY;
    if (shape.visual) {
        // Offsets are sixteenths of a pixel, scaled with the shape: 40 at scale 2 moves 5 pixels
        // before turning.
        const float dx = shape.visual->hintOffsetX / 16.0f * shape.absScaleX;
        const float dy = shape.visual->hintOffsetY / 16.0f * shape.absScaleY;
        const SinCos turn = tableSinCos(shape.absAngle);
        x += dx * turn.cos + dy * turn.sin;
        y += dy * turn.cos - dx * turn.sin;
    }
    return {x, y};
}

} // namespace glint
