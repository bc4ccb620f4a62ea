// The pointer's state from tick to tick, the carried object and the look.
#include "pointer.h"

#include <cmath>

#include "game/inventory/inventory.h"
#include "resource/config/configuration.h"
#include "scene/elements/element.h"
#include "scene/geometry/element_geometry.h"
#include "scene/scene.h"
#include "scene/scene_engine_state.h"
#include "script/interpreter/interpreter.h"
#include "script/symbols/symbol.h"
#include "text/localization.h"

namespace glint {

namespace {

// Scaled by the engine speed in longPressTicks.
constexpr int32_t kLongPressTicks = 80;
// Both the fade-in and the fade-out span 25 ticks, because 25 × 0.04 = 1.
constexpr int32_t kTooltipFadeTicks = 25;

void callEvent(Symbol* name, const Value* argument) { callGlobalEvent(name, argument); }

// The long press comes after 80 ticks at normal speed.
int32_t longPressTicks(const Value* engineSpeed) {
    // A null speed counts as 1, giving 80 ticks, and a speed of 0.5 gives 40. A non-number gives
    // 0, which never matches, because holdTicks is at least 1 when it is compared.
    double speed = !engineSpeed ? 1 : engineSpeed->isNumber() ? engineSpeed->number : 0;
    return static_cast<int32_t>(roundToInteger(kLongPressTicks * speed));
}

// Yields the member's text only when the member is a string value, otherwise null.
const char* stringMember(const MElement& e, Symbol* key) {
    const Value* value = e.members.get(key);
    return value && value->isString() ? value->symbol()->text : nullptr;
}

} // namespace

// Null when the task has no element or its element is not an MElement.
MElement* taskElement(const ScriptTask& task) { return task.element ? dynamic_cast<MElement*>(task.element) : nullptr; }

// The four Values are declared as script globals backed by these fields, so script writes land in
// them directly; both drag thresholds default to 64 pixels.
void MPointer::bind(Scope& global, const MConfiguration& gameConfig, bool touchBuild) {
    touch = touchBuild;
    declareVariable(global, KindPlain, sym::Taken_object()->text, &takenObject);
    declareVariable(global, KindPlain, sym::Old_taken_object()->text, &oldTakenObject);
    declareVariable(global, KindPlain, sym::Pointer()->text, &pointerLook);
    declareVariable(global, KindPlain, sym::Wait_pointer()->text, &waitPointerLook);
    dragOffset = gameConfig.getFloat(sym::BuildDragOffset(), 64);
    dragTakenOffset = gameConfig.getFloat(sym::BuildDragTakenOffset(), 64);
}

void MPointer::updateState(PointerButtonsInput& input, const Value* engineSpeed) {
    dropRequest = false;
    hoverClick = hoverLook = hoverUse = HoverTarget{};
    hoverItem = itemToTake = nullptr;
    // The dropped object is held in oldTakenObject only until the next tick's update clears it.
    oldTakenObject = Value();
    x = input.x, y = input.y;
    const bool taken = !takenObject.isNone();
    for (int b = 0; b < 2; ++b) {
        pressed[b] = input.pressed[b];
        released[b] = input.released[b];
        // The input edges are consumed here, so each press and release is seen on one tick only.
        input.pressed[b] = input.released[b] = false;
        // A desktop clicks on the press; a finger on a touch build when it
        // lifts from anything but a drag, or drops what it dragged.
        clicked[b] = touch ? released[b] && (dragState < kDragOfTask || (taken && takeMode == kTakeDragged))
                           : pressed[b];
    }
    // A finger that dragged the carried object on a game built for the
    // mouse uses it where it lifts, as a click there would.
    if (!touch && input.finger && released[kPrimaryButton] && dragState == kDragging && taken) {
        // With no pressTarget, the drop test in dispatchClicks can turn this lift over nothing
        // into a drop request.
        clicked[kPrimaryButton] = true;
        pressTarget = nullptr;
    }
    held = input.held[kPrimaryButton];
    // Set when a finger plays a mouse-built game and is not touching and has no edge this tick;
    // dispatchClicks then forgets hover.
    fingerAway_ = !touch && input.finger && !held && !pressed[kPrimaryButton] && !released[kPrimaryButton];
    dragBegan = false;
    escapePressed = input.escapePressed;
    input.escapePressed = false;
    // A new press clears the old target, so taskPass records the task under this press.
    if (pressed[kPrimaryButton])
        pressTarget = nullptr;

    if (pressed[kPrimaryButton]) {
        pressX = x, pressY = y;
        dragState = kNoDrag;
        holdTicks = 0, dragDistance = 0, longPress = false;
    } else if (!held) {
        // On the release tick dragState is kept, so triggers() and the dispatch can still tell
        // whether the lift ended a drag; it is cleared on the tick after.
        if (!released[kPrimaryButton])
            dragState = kNoDrag;
        holdTicks = 0, dragDistance = 0, longPress = false;
    } else {
        ++holdTicks;
        // For example, a press at (0,0) with the pointer now at (30,40) gives 50, under the
        // default threshold of 64.
        dragDistance = std::hypot(x - pressX, y - pressY);
        // Equality makes longPress true on exactly one tick of a hold: the 80th held tick at
        // normal speed.
        longPress = holdTicks == longPressTicks(engineSpeed);
        // A carried object uses its own threshold; without one, a dragOffset of zero or less never
        // starts a drag.
        if (dragState != kDragging &&
            ((taken && dragDistance >= dragTakenOffset) || (dragOffset > 0 && dragDistance >= dragOffset))) {
            dragState = kDragging;
            dragBegan = true;
        }
    }
}

void MPointer::setTakeMode(int mode) {
    takeMode = mode;
    sceneEngineState().takeMode = mode;
    // Modes 2 and 3 also tell the script; the mode is copied to the scene engine state first, so
    // the script's handlers see it.
    if (mode == 2)
        callEvent(sym::on_object_take_selected(), &takenObject);
    else if (mode == 3)
        callEvent(sym::on_object_take_dragging(), &takenObject);
}

// A dragged gesture or an item kept by a holder follows the finger; an
// object taken by a press waits for the finger to lift or drag; any other
// is selected.
int32_t MPointer::touchTakeMode(const Value& object) const {
    InventoryItem* item = itemOf(object);
    // A dragged gesture here means dragState is kDragOfTask or kDragging.
    if ((item && item->holder) || dragState >= kDragOfTask)
        return kTakeDragged;
    return pressed[kPrimaryButton] ? kTakenByPress : kTakeSelected;
}

void MPointer::takeObject(const Value& object, bool pressedNow) {
    // Anything already carried is dropped first, so its untaken event fires before the new
    // object's taken event.
    dropObject(0);
    takenObject = object; // a copy: without the savegame's Unchanged mark
    takeOffsetX = takeOffsetY = 0;
    setTakeMode(touch ? touchTakeMode(object) : kTakeModeDesktop);
    takenAtX = x, takenAtY = y;
    if (InventoryItem* item = itemOf(object); item && inventory)
        inventory->itemTaken(*item);
    // An element that keeps its place relative to the pointer.
    if (MElement* element = elementOf(object)) {
        const Value* keep = element->members.get(sym::Taken_no_center_on_pointer());
        // For example, an element at absX 200 taken with the pointer at 180 keeps a takeOffsetX of
        // 20 instead of centring on the pointer.
        if (keep && keep->isNumber() && keep->number > 0.5) {
            takeOffsetX = element->absX - x;
            takeOffsetY = element->absY - y;
        }
    }
    SceneEngineState& state = sceneEngineState();
    state.dragOffsetX = takeOffsetX;
    state.dragOffsetY = takeOffsetY;
    // The script learns whether the take happened on a press tick, as 1 or 0.
    Value flag = Value::fromNumber(pressedNow ? 1 : 0);
    callEvent(sym::on_object_taken(), &flag);
}

void MPointer::dropObject(int flag) {
    // Does nothing when nothing is carried, so repeated drops are harmless.
    if (takenObject.isNone())
        return;
    oldTakenObject = takenObject;
    if (MElement* element = elementOf(takenObject))
        element->markChangedByScript();
    // Read before setTakeMode resets the mode, which is what the inventory is told.
    const bool selected = touch && takeMode == kTakeSelected;
    takenObject = Value();
    setTakeMode(kNothingTaken);
    if (InventoryItem* item = itemOf(oldTakenObject); item && inventory)
        inventory->itemDropped(*item, selected);
    // dispatchClicks passes 1 for a drop by the secondary button, and the other callers shown pass
    // 0.
    Value argument = Value::fromNumber(flag);
    callEvent(sym::on_object_untaken(), &argument);
}

void MPointer::dropDraggedObject() {
    if (takeMode == kTakeDragged || dragState == kDragging)
        dropObject(0);
}

void MPointer::serveUnhandled(bool waiting, bool clickHandled) {
    // The drop request comes from dispatchClicks; with touch it drops even when the script handled
    // the click.
    if (!waiting && dropRequest && (!clickHandled || touch))
        dropObject(0);
    if (clicked[kPrimaryButton] && !clickHandled)
        callEvent(waiting ? sym::on_waiting_click() : sym::on_dummy_click(), nullptr);
}

// Checks run in priority order: pause, splash, hidden, touch, waiting, the script's Pointer, then
// hover targets; the first match wins.
Symbol* MPointer::chooseLook(const LookContext& c) const {
    auto exists = [&c](const Value& look) {
        // Without a lookExists callback no named look counts as existing, so the built-in names
        // are used.
        return look.isString() && c.lookExists && c.lookExists(look.symbol(), c.user);
    };
    if (c.paused)
        return intern("click");
    if (c.splash)
        return intern(c.splashClickable ? "click" : "wait");
    if (c.hidden)
        return intern("");
    // A finger shows whether it is down, whatever it is over.
    if (touch)
        return intern(held ? "touch_pressed" : "touch");
    if (c.waiting)
        return exists(waitPointerLook) ? waitPointerLook.symbol() : intern("wait");
    // A script-set Pointer look that exists overrides every hover-based look.
    if (exists(pointerLook))
        return pointerLook.symbol();
    auto lookOf = [](const HoverTarget& target, const char* builtIn) {
        return target.pointerName ? target.pointerName : intern(builtIn);
    };
    // A panel item picks up, or opens its close-up.
    if (hoverItem)
        return lookOf({hoverItem->clickTask, hoverItem->clickTask ? hoverItem->clickTask->pointerName : nullptr},
                      hoverItem->itemScene ? "look" : "pick");
    if (hoverLook)
        return lookOf(hoverLook, "look");
    // The "use" look appears only while something is carried.
    if (!takenObject.isNone() && hoverUse)
        return lookOf(hoverUse, "use");
    if (hoverClick)
        return lookOf(hoverClick, "click");
    return intern("click");
}

std::string MPointer::tooltipText(bool mergeKeyAndText) const {
    // A carried item's tooltip wins even with touch.
    if (InventoryItem* item = itemOf(takenObject); item && inventory)
        return inventory->itemTooltip(*item);
    if (touch)
        return {};
    if (hoverItem && inventory)
        return inventory->itemTooltip(*hoverItem);
    // Checked in the order use, click, look, skipping targets with no element; the first non-empty
    // text is returned.
    for (const HoverTarget* target : {&hoverUse, &hoverClick, &hoverLook}) {
        const MElement* element = target->task ? taskElement(*target->task) : nullptr;
        if (std::string text = element ? elementTooltip(*element, mergeKeyAndText) : ""; !text.empty())
            return text;
    }
    return {};
}

std::string elementTooltip(const MElement& element, bool mergeKeyAndText) {
    const char* key = stringMember(element, sym::tooltip_key());
    const char* localized = key ? localizedText(intern(key)) : nullptr;
    const char* plain = stringMember(element, sym::tooltip_text());
    std::string text = localized ? localized : "";
    // For example, a localized "Door" and a plain " (locked)" merge to "Door (locked)"; without
    // merging, the plain text alone replaces the localized one.
    if (plain)
        text = mergeKeyAndText ? text + plain : std::string(plain);
    return text;
}

float MPointer::advanceTooltip(const std::string& text) {
    // New text restarts both the fade-in and any fade-out.
    if (!text.empty() && text != tooltipShown_) {
        tooltipShown_ = text;
        tooltipTicks_ = tooltipFade_ = 0;
    } else if (!text.empty()) {
        tooltipFade_ = 0; // shown again before it faded out
    } else if (text.empty() && !tooltipShown_.empty() && tooltipFade_ == 0) {
        // The fade starts only once, from 25, because the test requires it to be idle; later empty
        // ticks just count it down.
        tooltipFade_ = kTooltipFadeTicks;
    }
    // Nothing remembered: the stored opacity becomes 0 as well.
    if (tooltipShown_.empty())
        return tooltipOpacity_ = 0;
    ++tooltipTicks_;
    // Fades in at 0.04 per tick, so the tooltip is fully opaque from its 25th tick.
    float opacity = std::fmin(static_cast<float>(tooltipTicks_) * 0.04f, 1.0f);
    if (tooltipFade_ > 0) {
        // The fade-out multiplies the opacity by 1.0, 0.96, and so on down to 0.04; the text is
        // cleared when the counter reaches 0.
        opacity *= static_cast<float>(tooltipFade_) * 0.04f;
        if (--tooltipFade_ == 0)
            tooltipShown_.clear();
    }
    return tooltipOpacity_ = opacity;
}

} // namespace glint
