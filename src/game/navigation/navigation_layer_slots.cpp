// Layers opening and closing over the play scene: zoom zones grow out of
// their zoom element, item scenes and sub-scenes fade in their layer, and a
// scene opened over another waits until that one has closed.
#include "navigation.h"

#include "navigation_steps.h"
#include "resource/resource_manager.h"
#include "scene/activity.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/interpreter/interpreter.h"

#include <cmath>

namespace glint {

namespace {

// Non-numeric cells read as 0, which turns the camera zoom factors below off.
float numberOf(const Value& value) { return value.isNumber() ? static_cast<float>(value.number) : 0; }

} // namespace

bool MNavigation::isGameplayPlay() const { return playScene && playScene->flags.gameplay; }

// The play scene's district picks the slot; outside gameplay, or with a district outside 0 to
// kItemSlots - 1, there is none.
const LayerSlot* MNavigation::itemSlot() const {
    if (!isGameplayPlay())
        return nullptr;
    int index = playScene->district;
    return index >= 0 && index < kItemSlots ? &itemSlots[index] : nullptr;
}

// Reuses the const lookup; the const_cast only removes the const that the call itself added.
LayerSlot* MNavigation::itemSlot() {
    return const_cast<LayerSlot*>(static_cast<const MNavigation*>(this)->itemSlot());
}

bool MNavigation::itemSceneShown(const MScene* scene) const {
    const LayerSlot* slot = itemSlot();
    // Shown means the slot holds this scene and is idle, or is in its closing fade while slotLock
    // is still set.
    return scene && slot && slot->scene == scene && (slot->idle() || (slot->state == kSlotClosing && slotLock));
}

void MNavigation::openScene(MScene* scene) {
    if (!scene)
        return;
    // A zoom zone goes to its parent's zoom slot and is dropped without a parent; an item scene
    // goes to the current item slot, if there is one.
    if (scene->flags.zoomZone) {
        if (scene->parent)
            openSlot(scene->parent->zoomSlot, scene);
        return;
    }
    if (scene->flags.item) {
        if (LayerSlot* slot = itemSlot())
            openSlot(*slot, scene);
        return;
    }
    // Layers outside the ten slots have none: they are clamped to the stack.
    int64_t layer = scene->cells.layer.isNumber() ? roundToInteger(scene->cells.layer.number) : 0;
    // For example a layer of -3 uses slot 0, and any layer at or above kSubSceneSlots uses the
    // last slot.
    LayerSlot& slot = subSlots[layer < 0 ? 0 : layer >= kSubSceneSlots ? kSubSceneSlots - 1 : layer];
    if (slot.scene != scene)
        openSlot(slot, scene);
}

void MNavigation::closeTop(float seconds) {
    // When the converted count is below 1, closeSlot takes the duration from the scene's closeTime
    // cell instead.
    int32_t ticks = secondsToTicks(Value::fromNumber(seconds));
    // Top-down: the highest sub-scene that shows and is idle closes first, passing over sub-scenes
    // mid-fade; then the item slot, which need not be idle; then the zoom zone.
    for (int layer = kSubSceneSlots - 1; layer >= 0; --layer) {
        if (subSlots[layer].shows() && subSlots[layer].idle()) {
            closeSlot(subSlots[layer], false, ticks);
            return;
        }
    }
    if (LayerSlot* slot = itemSlot(); slot && slot->shows()) {
        closeSlot(*slot, false, ticks);
        return;
    }
    if (playScene && playScene->zoomSlot.shows())
        closeSlot(playScene->zoomSlot, false, ticks);
}

void MNavigation::openSlot(LayerSlot& slot, MScene* scene) {
    if (!scene || slot.scene == scene)
        return;
    host_.dropTakenObject();
    slot.nextScene = scene;
    slot.step = 0;
    // An occupied slot first fades out its current scene and updateSlot opens nextScene once that
    // close completes; an empty slot starts opening at once.
    if (slot.shows()) {
        slot.state = kSlotClosing;
        slot.steps = sceneTicks(slot.scene->cells.closeTime, 1);
    } else {
        slot.state = kSlotOpening;
        slot.steps = sceneTicks(scene->cells.openTime, 1);
    }
    // slotLock stops updateSlots from advancing any slot until the active scene is no longer busy.
    slotLock = true;
    sceneActivity().add({nullptr, ActivityKind::Open, scene->name, nullptr, nullptr});
}

void MNavigation::closeSlot(LayerSlot& slot, bool immediate, int32_t ticks) {
    if (!slot.scene)
        return;
    callOnClose(*slot.scene);
    // The immediate path skips the fade, the close and closed events and the Close activity
    // record.
    if (immediate) {
        host_.stopSceneSounds(*slot.scene);
        slot = LayerSlot{};
        return;
    }
    slot.state = kSlotClosing;
    slot.step = 0;
    // Explicit ticks of 1 or more win; otherwise the duration comes from the scene's closeTime
    // cell.
    slot.steps = ticks >= 1 ? ticks : sceneTicks(slot.scene->cells.closeTime, 50);
    slotLock = true;
    sceneActivity().add({nullptr, ActivityKind::Close, slot.scene->name, nullptr, nullptr});
}

// Runs on an opening's first tick: marks the scene opened and raises open before loading,
// preparing and acquiring resources with one load context.
void MNavigation::startOpening(LayerSlot& slot) {
    MScene& scene = *slot.scene;
    scene.cells.isOpened = Value::fromNumber(1);
    raise(scene.entry.open);
    scene.resetTimers();
    SceneLoadContext context = host_.loadContext();
    scene.load(context);
    scene.prepare(context);
    scene.acquireResources(context);
}

void MNavigation::closeAtOnce(MScene& scene) {
    callOnClose(scene);
    host_.stopSceneSounds(scene);
    scene.cells.isOpened = Value::fromNumber(0);
    scene.releaseResources(host_.loadContext());
}

void MNavigation::startClosing(LayerSlot& slot) {
    raise(slot.scene->entry.close);
    host_.hideInventory();
}

void MNavigation::finishClosing(LayerSlot& slot) {
    MScene& scene = *slot.scene;
    raise(scene.entry.closed);
    host_.stopSceneSounds(scene);
    scene.cells.isOpened = Value::fromNumber(0);
    scene.releaseResources(host_.loadContext());
}

// A close takes steps + 1 ticks. With steps 4: visibility 0.75, 0.5 and 0.25, then 0 with
// finishClosing, then the slot is cleared and any queued scene opens. An opening with steps 4
// gives 0.25, 0.5 and 0.75, then 1, idle and opened.
void MNavigation::updateSlot(LayerSlot& slot) {
    if (slot.state == kSlotOpening) {
        // A queued scene becomes the slot's scene at the start of its opening.
        if (slot.nextScene) {
            slot.scene = slot.nextScene;
            slot.nextScene = nullptr;
        }
        if (slot.step == 0)
            startOpening(slot);
        ++slot.step;
        if (slot.step < slot.steps) {
            slot.visibility = static_cast<float>(slot.step) / static_cast<float>(slot.steps);
        } else {
            raise(slot.scene->entry.opened);
            slot.visibility = 1;
            slot.state = kSlotIdle;
        }
    } else if (slot.state == kSlotClosing && slot.scene) {
        if (slot.step == 0)
            startClosing(slot);
        ++slot.step;
        if (slot.step < slot.steps) {
            slot.visibility = 1 - static_cast<float>(slot.step) / static_cast<float>(slot.steps);
        } else if (slot.step == slot.steps) {
            slot.visibility = 0;
            finishClosing(slot);
        } else {
            MScene* queued = slot.nextScene;
            slot = LayerSlot{};
            if (queued) {
                slot.scene = queued;
                slot.state = kSlotOpening;
                // Step 1 because startOpening runs right here; at step 0 the next tick would run
                // it a second time.
                slot.step = 1;
                slot.steps = sceneTicks(queued->cells.openTime, 1);
                startOpening(slot);
            }
        }
    }
    if (slot.shows())
        zoomAnimation(slot);
}

void MNavigation::updateSlots() {
    // While the lock holds, no slot advances, including the zoom slot, the item slot and the
    // sub-scenes.
    if (slotLock && !host_.sceneIsBusy(activeScene))
        slotLock = false;
    if (slotLock)
        return;
    if (playScene)
        updateSlot(playScene->zoomSlot);
    if (LayerSlot* slot = itemSlot())
        updateSlot(*slot);
    for (LayerSlot& slot : subSlots)
        updateSlot(slot);
}

// The slot scene grows out of its zoom element while the play scene's
// camera leans towards it.
void MNavigation::zoomAnimation(const LayerSlot& slot) {
    MScene& scene = *slot.scene;
    // v follows the slot's visibility; the screen centre is the anchor when there is no zoom
    // element.
    const float v = slot.visibility, centreX = screenW_ / 2, centreY = screenH_ / 2;
    PolygonPoint e{centreX, centreY};
    const Value* zoomElement = scene.readBack.zoomElement;
    const bool hasElement = zoomElement && zoomElement->is(ValueType::Element) && zoomElement->pointer;
    if (hasElement)
        e = elementCentreOnScreen(*static_cast<const MElement*>(zoomElement->as<ScriptElement>()));
    if (playScene && playScene != &scene) {
        float f = numberOf(scene.cells.zoomCameraScale), h = numberOf(scene.cells.zoomCameraOffset);
        // A factor that rounds to 0 in hundredths, such as 0.004, leaves the play camera's scale
        // untouched. For example f 0.5 at v 0.5 gives viewScale 1.25.
        if (roundToInteger(f * 100) != 0)
            playScene->viewScale = v * f + 1;
        if (roundToInteger(h * 100) != 0) {
            // The play view moves away from the element: an element 100 px left of centre with h 1
            // and v 1 moves the view centre 100 px right.
            playScene->viewCenterX = centreX + (centreX - e.x) * v * h;
            playScene->viewCenterY = centreY + (centreY - e.y) * v * h;
        }
    }
    float zoomScale = numberOf(scene.cells.zoomScale);
    // At v 0 the scene sits at zoomScale over the element, and at v 1 it is at scale 1 over the
    // screen centre. For example zoomScale 0.2 at v 0.5 gives 0.6.
    scene.viewScale = zoomScale + (1 - zoomScale) * v;
    scene.viewCenterX = e.x + (centreX - e.x) * v;
    scene.viewCenterY = e.y + (centreY - e.y) * v;
}

} // namespace glint
