// Which layer takes the pointer: the overlay, an interface layer over the
// game, the over-HUD, the HUD with the inventory panels and the active
// scene are asked in this order, and the first one with a task under the
// pointer keeps the click.
#include "pointer.h"

#include <string_view>

#include "game/inventory/inventory.h"
#include "game/navigation/navigation.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/interpreter/interpreter.h"
#include "script/script_system.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

int64_t layerOf(const MScene& scene) {
    return scene.cells.layer.isNumber() ? roundToInteger(scene.cells.layer.number) : 0;
}

bool passive(const MScene& scene) {
    return scene.cells.isPassiveScene.isNumber() && scene.cells.isPassiveScene.number > 0.5;
}

bool noInventory(const MScene& scene) {
    return scene.cells.noInventory.isNumber() && scene.cells.noInventory.number >= 0.5;
}

float pointerIn(const Value& cell) { return cell.isNumber() ? static_cast<float>(cell.number) : 0; }

std::string_view clickTypeOf(const ScriptTask& task) {
    const Symbol* type = task.description ? task.description->clickType : nullptr;
    return type ? type->text : "click";
}

} // namespace

// "click" tasks react to the click (the press on a desktop, the lift of a
// finger with touch), "press" ones to the press, "release" ones when the
// button comes up without a drag, "drag" ones when a gesture that began on
// them becomes a drag.
bool MPointer::triggers(const ScriptTask& task) const {
    const std::string_view type = clickTypeOf(task);
    if (type == "release")
        return released[kPrimaryButton] && dragState != kDragging;
    if (type == "drag")
        return dragBegan && pressTarget == &task;
    if (type == "press")
        return pressed[kPrimaryButton];
    return clicked[kPrimaryButton];
}

bool MPointer::taskPass(MScene* scene) {
    if (!scene)
        return false;
    Scope& scope = scene->scope;
    updateTasks(scope, TaskPass::CollectTargets);
    const float px = pointerIn(scene->cells.pointerX), py = pointerIn(scene->cells.pointerY);
    for (const PointerTarget& target : scope.targets) {
        MElement* element = taskElement(*target.task);
        if (!element || !element->hitTest(px, py))
            continue;
        ScriptTask& task = *target.task;
        HoverTarget hover{&task, task.pointerName};
        PointerInput& input = script().pointer;
        // The pointer target, whatever the task waits for: hover
        // highlights and text outlines follow it.
        input.hovered = element;
        if (pressed[kPrimaryButton])
            pressTarget = &task;
        if (target.interaction == 3) {
            hoverUse = hover;
            if (!takenObject.isNone() && clicked[kPrimaryButton]) {
                input.dropTarget = element;
                input.dropped = takenObject;
            }
        } else if (target.interaction == 2) {
            hoverLook = hover;
            if (triggers(task))
                input.lookedAt = element;
        } else {
            hoverClick = hover;
            if (triggers(task))
                input.clicked = element;
        }
        return true;
    }
    return false;
}

// With touch, what was taken by a press becomes selected when the finger
// lifts, what was selected and pressed again is put back, and either
// follows the finger once it drags.
void MPointer::serveTouchTake() {
    MElement* element = elementOf(takenObject);
    const MScene* scene = element ? element->owner() : nullptr;
    if (scene && takeMode == kTakeSelected && pressed[kPrimaryButton] &&
        element->hitTest(pointerIn(scene->cells.pointerX), pointerIn(scene->cells.pointerY)))
        setTakeMode(kTakePressedAgain);
    if (takeMode != kTakenByPress && takeMode != kTakePressedAgain)
        return;
    if (released[kPrimaryButton]) {
        if (takeMode == kTakenByPress)
            setTakeMode(kTakeSelected);
        else
            dropObject(0);
        released[kPrimaryButton] = clicked[kPrimaryButton] = false;
    } else if (dragState >= kDragOfTask) {
        setTakeMode(kTakeDragged);
    }
}

void MPointer::forgetHover() {
    hoverClick = hoverLook = hoverUse = HoverTarget{};
    hoverItem = itemToTake = nullptr;
    script().pointer.hovered = nullptr;
}

std::vector<ClickLayer> MPointer::clickLayers(const MNavigation& nav) const {
    std::vector<ClickLayer> layers;
    if (nav.overlay)
        layers.push_back({nav.overlay, false});
    MScene* s = nav.activeScene;
    if (!s)
        return layers;
    const bool interfaceLayer = s->flags.system && s != nav.playScene;
    if (interfaceLayer && layerOf(*s) > 0) {
        layers.push_back({s, false});
        if (!passive(*s))
            return layers;
    }
    if (nav.hudAllowed(1.5f) && nav.overHud)
        layers.push_back({nav.overHud, false});
    if (!(interfaceLayer && !s->flags.item && layerOf(*s) <= 0) && !noInventory(*s) && nav.hudAllowed(0.5f))
        layers.push_back({nav.hud, true});
    layers.push_back({s, false});
    return layers;
}

void MPointer::dispatchClicks(MNavigation& nav, bool waiting) {
    PointerInput& input = script().pointer;
    input.hovered = input.clicked = input.lookedAt = input.dropTarget = nullptr;
    input.dropped = Value();
    input.buttonHeld = holdTicks > 0;
    if (!waiting && touch && !takenObject.isNone())
        serveTouchTake();
    if (!waiting) {
        auto passes = [&]() -> bool {
            for (const ClickLayer& layer : clickLayers(nav)) {
                if (!layer.withPanels) {
                    if (taskPass(layer.scene))
                        return true;
                    continue;
                }
                bool served = taskPass(layer.scene);
                if (!takenObject.isNone() && clicked[kSecondaryButton]) {
                    clicked[kSecondaryButton] = false;
                    dropObject(1);
                }
                bool consumed = false;
                if (inventory)
                    for (InventoryPanel& panel : inventory->panels)
                        consumed = inventory->panelPointer(panel, consumed);
                if (served || consumed)
                    return true;
            }
            return false;
        };
        if (!passes()) {
            hoverClick = hoverLook = hoverUse = HoverTarget{};
            if (longPress) {
                longPress = false;
                if (takenObject.isNone())
                    callGlobalEvent(sym::on_long_press(), nullptr);
            }
        }
        // A gesture becomes a drag some way off where it began: the task
        // it began on hears of it wherever the pointer has got to.
        if (dragBegan && pressTarget && !input.clicked && clickTypeOf(*pressTarget) == "drag")
            input.clicked = taskElement(*pressTarget);
        // The passes still run: arrows and panels follow their scrolling.
        if (fingerAway_)
            forgetHover();
    }
    if (clicked[kPrimaryButton] && !hoverClick && !hoverLook && !hoverUse && !takenObject.isNone() &&
        (!pressTarget || takeMode == kTakeDragged)) {
        dropRequest = true;
        clicked[kPrimaryButton] = false;
    }
    if (released[kPrimaryButton])
        pressTarget = nullptr;
    if (escapePressed) {
        escapePressed = false;
        if (!waiting)
            callGlobalEvent(sym::on_escape(), nullptr);
    }
}

} // namespace glint
