// One tick of a scene: animation, base values, hover links, transforms,
// cues, camera and draw order, in this order.
#include <algorithm>

#include "scene/elements/element.h"
#include "scene/animation/element_animation.h"
#include "scene/particles/particle_effects_update.h"
#include "scene/scene.h"
#include "scene_update.h"
#include "scene/animation/time_triggers.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Scales a fraction to the 1024-based opacity and clamps it to ±32767 so the int16_t cast cannot
// wrap; for example, 0.5 gives 512.
int16_t opacityOf(double fraction) {
    return static_cast<int16_t>(std::clamp<int64_t>(roundToInteger(fraction * 1024.0), -32767, 32767));
}

// These are the element's own absolute values before any parent is applied, which
// computeTransforms does later. Each scale axis multiplies the channel by the uniform scale
// component and that axis's component.
void refreshBaseValues(MScene& scene, MElement& e) {
    noteElementActivity(scene, e);
    const float* channel = e.channels;
    float uniform = e.scaleComponent(0);
    e.absScaleX = channel[kChannelScaleX] * uniform * e.scaleComponent(1);
    e.absScaleY = channel[kChannelScaleY] * uniform * e.scaleComponent(2);
    e.absAngle = channel[kChannelAngle];
    e.absX = channel[kChannelX] + e.offsetComponent(0);
    e.absY = channel[kChannelY] + e.offsetComponent(1);
    float z = channel[kChannelZ] + e.offsetComponent(2);
    // A changed depth flags the draw list for the sort at the end of update.
    if (z != e.absZ)
        scene.drawOrderDirty = true;
    e.absZ = z;
    bool visible = e.hasFlag(kElementVisible);
    // An invisible element gets 0. Otherwise alpha 512 with an alpha channel of 1.0 gives
    // 512/1024*1.0 = 0.5, stored as 512.
    e.effectiveAlpha = visible ? opacityOf(e.alpha / 1024.0 * channel[kChannelAlpha]) : 0;
}

// Marks every linked element and highlight so their base values are refreshed this tick. Otherwise
// the hover growth that updateHoverLinks multiplies into absScale would compound on last tick's
// values.
void markHoverLinks(MScene& scene) {
    for (MHoverLink* link : scene.hoverLinks) {
        link->element->markTransformDirty();
        if (link->highlight)
            link->highlight->markTransformDirty();
    }
}

} // namespace

const Value* globalValue(Symbol* name) {
    Scope* global = globalScope();
    return global ? findVariable(*global, KindPlain, name, nullptr, false) : nullptr;
}

MElement* carriedElement() {
    const Value* taken = globalValue(sym::Taken_object());
    // Only an element value with a non-null pointer counts, and the dynamic_cast gives null for a
    // script element that is not an MElement.
    if (!taken || !taken->is(ValueType::Element) || !taken->pointer)
        return nullptr;
    return dynamic_cast<MElement*>(taken->as<ScriptElement>());
}

const ScriptElement* pointerTarget() { return globalScope() ? script().pointer.hovered : nullptr; }

// Marks spread from parents to children in one walk because parents come
// first; unmarked elements keep last tick's absolute values.
void computeBaseValues(MScene& scene) {
    // Reordering first puts parents before children, which the single walk below relies on to pass
    // marks downward.
    if (scene.hierarchyDirty) {
        scene.hierarchyDirty = false;
        reorderUpdateList(scene);
    }
    scene.transformsDirty = false;
    scene.recomputed.clear();
    for (MElement* element : scene.updateList) {
        // An unmarked element is still refreshed when its parent was marked. Setting its own mark
        // carries the mark on to its children later in the list.
        if (!element->transformDirty) {
            if (!element->parent || !element->parent->transformDirty)
                continue;
            element->transformDirty = 1;
        }
        // recomputed is the list computeTransforms walks afterwards.
        scene.recomputed.push_back(element);
        refreshBaseValues(scene, *element);
    }
}

void MScene::update(bool sortNow) {
    // clockRuns is cleared at the end of every update, so the counter advances only on ticks for
    // which it was set anew.
    if (clockRuns)
        ++tickCounter;
    MElement* carried = carriedElement();
    // A carried element of another scene is left to that scene; this one is re-marked every tick
    // so its placement is recomputed.
    if (carried && carried->scene == this)
        carried->markTransformDirty();
    advanceElementAnimation(*this);
    markFadingElements(*this);
    markHoverLinks(*this);
    // Base values must be fresh before hover growth and transforms, which scale and build on them.
    computeBaseValues(*this);
    applyElementFades(*this);
    updateHoverLinks(*this);
    computeTransforms(*this);
    fireTimeTriggers(*this);
    deriveCamera(*this);
    // When sortNow is false the dirty flag stays set, so a later call still sorts.
    if (sortNow && drawOrderDirty) {
        drawOrderDirty = false;
        sortDrawList(*this);
    }
    drawOpacity = 1;
    drawDarkness = 0;
    firstDrawIndex = -1;
    clockRuns = false;
}

// A negative clock is inside a scripted segment, which keeps its place.
void MScene::resetTimers() {
    for (MHoverLink* link : hoverLinks) link->level = 0;
    for (MElement* element : elements) {
        // Only positive times return to 0, and previousTime is set equal to time, including
        // negative ones.
        if (element->time > 0)
            element->time = 0;
        element->previousTime = element->time;
    }
}

} // namespace glint
