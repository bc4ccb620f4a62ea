/*
 * Helpers for the navigation code: a scene wrapped as a script value, a scene's on_close handler
 * run when defined, an element centre mapped to the screen through a scene camera, and the profile
 * index read from a global.
 */
#include "navigation_steps.h"

#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/scene.h"
#include "scene/update/scene_update.h"
#include "script/interpreter/interpreter.h"

namespace glint {

Value sceneValue(MScene* scene) { return scene ? Value::fromPointer(ValueType::Scene, scene) : Value(); }

void callOnClose(MScene& scene) {
    Value* handler = scene.entry.onClose;
    // Only a function value with a pointer is called, with no arguments.
    if (handler && handler->is(ValueType::Function) && handler->pointer)
        callDefinedFunction(handler->as<ScriptFunction>(), nullptr, 0);
}

PolygonPoint elementCentreOnScreen(const MElement& element) {
    auto corners = elementCorners(element);
    // Corners 0 and 2 are taken as opposite, so their midpoint is the centre.
    PolygonPoint centre{(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    const MScene* viewer = cameraSceneOf(element);
    // The owner stands in for a missing camera scene; with neither, the unmapped centre comes
    // back.
    if (!viewer)
        viewer = element.owner();
    if (!viewer)
        return centre;
    const SceneCamera& c = viewer->camera;
    return {(centre.x - c.halfW + c.offsetX) * c.scaleX + c.halfW + c.shiftX,
            (centre.y - c.halfH + c.offsetY) * c.scaleY + c.halfH + c.shiftY};
}

int profileSlot() {
    const Value* index = globalValue(sym::Profile_index());
    return index && index->isNumber() ? static_cast<int>(roundToInteger(index->number)) : 0;
}

} // namespace glint
