// A hotspot as the player sees it: its outline in the game area, and the
// way between a scene's points and the game area's. The author's inspector
// and the player's focus draw the same outline.
#pragma once

#include <functional>
#include <vector>

#include "scene/geometry/element_polygon.h"

namespace glint {

class MElement;
class MScene;

// A scene point where it shows in the game area, and back.
PolygonPoint sceneToScreen(const MScene& scene, PolygonPoint p);
PolygonPoint screenToScene(const MScene& scene, float x, float y);

// The outlines the pointer is tested against: the hotspot polygons, else
// the element's rectangle; in scene coordinates.
std::vector<std::vector<PolygonPoint>> hotspotOutlines(const MElement& element);

// Hands every edge of the element's outlines, in the game area, to
// segment; the top left corner of what it traced (the game area's far
// corner when there is nothing).
PolygonPoint traceHotspot(const MElement& element, const std::function<void(PolygonPoint, PolygonPoint)>& segment,
                          PolygonPoint far);

} // namespace glint
