/*
 * Converts points between scene and screen coordinates through the scene's camera, and builds an
 * element's hotspot outlines in scene coordinates. hotspotOutlines works on the element's hotspot
 * element when it has one. It uses that element's Hotspot-kind polygons, scaled and turned by its
 * absolute transform, and otherwise falls back to the element's corner rectangle. traceHotspot
 * maps every outline edge to the screen, hands it to the callback, and keeps the smallest x and y
 * it meets.
 */
#include "hotspot_outline.h"

#include <algorithm>
#include <cmath>

#include "engine/system/numbers.h"
#include "scene/elements/element.h"
#include "scene/elements/element_visual.h"
#include "scene/geometry/element_geometry.h"
#include "scene/scene.h"

namespace glint {

// Shifts by the camera offset, scales about the half-size centre, then adds the shift; e.g. halfW
// 100, offsetX 0, scaleX 2, shiftX 0 maps x 150 to (150 - 100) * 2 + 100 = 200.
PolygonPoint sceneToScreen(const MScene& scene, PolygonPoint p) {
    const SceneCamera& c = scene.camera;
    return {(p.x - c.halfW + c.offsetX) * c.scaleX + c.halfW + c.shiftX,
            (p.y - c.halfH + c.offsetY) * c.scaleY + c.halfH + c.shiftY};
}

PolygonPoint screenToScene(const MScene& scene, float x, float y) {
    const SceneCamera& c = scene.camera;
    // Undoes sceneToScreen step by step; a scale under 0.0001 in size divides as 1, so a zero
    // scale never divides by zero, though the mapping is then not the inverse.
    auto safe = [](float scale) { return std::fabs(scale) < 0.0001f ? 1.0f : scale; };
    return {(x - c.halfW - c.shiftX) / safe(c.scaleX) + c.halfW - c.offsetX,
            (y - c.halfH - c.shiftY) / safe(c.scaleY) + c.halfH - c.offsetY};
}

std::vector<std::vector<PolygonPoint>> hotspotOutlines(const MElement& e) {
    std::vector<std::vector<PolygonPoint>> outlines;
    const MElement& shape = e.hotspot ? *e.hotspot : e;
    if (shape.visual && shape.visual->hasHotspot()) {
        const SinCos angle = tableSinCos(shape.absAngle);
        for (const MHotspotPolygon& polygon : shape.visual->polygons) {
            if (polygon.kind != PolygonKind::Hotspot)
                continue;
            std::vector<PolygonPoint>& points = outlines.emplace_back();
            for (int i = 0; i < polygon.count(); ++i) {
                // Each polygon point is scaled first, then turned by the absolute angle from the
                // sin/cos table and moved to absX/absY; at angle 0 a point (2, 3) with scale 1
                // lands at (absX + 2, absY + 3).
                const float px = polygon.points[i].x * shape.absScaleX, py = polygon.points[i].y * shape.absScaleY;
                points.push_back(
                    {shape.absX + px * angle.cos + py * angle.sin, shape.absY + py * angle.cos - px * angle.sin});
            }
        }
    } else {
        // No hotspot polygons: the single outline is the element's rectangle, as elementCorners
        // gives it.
        const auto corners = elementCorners(shape);
        outlines.emplace_back(corners.begin(), corners.end());
    }
    return outlines;
}

PolygonPoint traceHotspot(const MElement& element, const std::function<void(PolygonPoint, PolygonPoint)>& segment,
                          PolygonPoint far) {
    const MElement& shape = element.hotspot ? *element.hotspot : element;
    const MScene* scene = shape.owner();
    // Starting at far means the minimum can only move down from it, and far comes back unchanged
    // when there is no scene or no outline point.
    PolygonPoint topLeft = far;
    if (!scene)
        return topLeft;
    for (const std::vector<PolygonPoint>& outline : hotspotOutlines(element)) {
        for (size_t i = 0; i < outline.size(); ++i) {
            const PolygonPoint a = sceneToScreen(*scene, outline[i]);
            // The modulo closes each outline, so its last point joins its first; a one-point
            // outline yields one edge from the point to itself.
            const PolygonPoint b = sceneToScreen(*scene, outline[(i + 1) % outline.size()]);
            segment(a, b);
            // Only edge starts are compared, which is enough because every vertex starts exactly
            // one edge.
            topLeft = {std::min(topLeft.x, a.x), std::min(topLeft.y, a.y)};
        }
    }
    return topLeft;
}

} // namespace glint
