// The panels after the scene updates: scrolling, each item eased into its
// slot with its highlight and edge fade, the close-ups that still have
// something to do, and the scroll arrows.
#include "inventory.h"

#include <algorithm>
#include <cmath>

#include "game/navigation/navigation.h"
#include "game/pointer/pointer.h"
#include "resource/config/configuration.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/interpreter/interpreter.h"
#include "script/symbols/symbol.h"

namespace glint {

namespace {

// Slot positions ease by 0.04 slot per tick, so an item that moves one slot takes 25 ticks to get
// there.
constexpr float kSlotEasing = 0.04f;

// Both helpers answer false for a null value or one that is not a number.
bool atLeast(const Value* value, double limit) { return value && value->isNumber() && value->number >= limit; }
bool above(const Value* value, double limit) { return value && value->isNumber() && value->number > limit; }

// Moves by at most step and stops exactly on target, never past it: towards(2.9, 3, 0.15) gives 3.
float towards(float value, float target, float step) {
    return value < target ? std::min(value + step, target) : std::max(value - step, target);
}

int32_t rounded(float x) { return static_cast<int32_t>(roundToInteger(x)); }

// Null unless the value is an item with a pointer whose object is an InventoryItem.
InventoryItem* itemOf(const Value& value) {
    return value.is(ValueType::Item) && value.pointer ? dynamic_cast<InventoryItem*>(value.as<ScriptItem>()) : nullptr;
}

// A compiled "on_hint" function asked whether there is something to do:
// it answers in the global "Show_hint".
bool hintAnswersYes(const Value* function) {
    // The global is reset to 0 before the call, so a function that never sets it answers no. Yes
    // means at least 0.5.
    Value* answer = findVariable(script().global(), KindPlain, sym::Show_hint(), nullptr, true);
    *answer = Value::fromNumber(0);
    callDefinedFunction(function->as<ScriptFunction>(), nullptr, 0);
    return atLeast(answer, 0.5);
}

// Values that fail this are not called by the callers, so a missing or empty "on_hint" counts as
// agreeing.
bool compiledFunction(const Value* value) {
    return value && value->is(ValueType::Function) && value->pointer &&
           value->as<ScriptFunction>()->impl != FunctionImpl::None;
}

} // namespace

// The layout is read again on every call. Loaded panels settle only while navigation is idle: a
// play scene exists, no switch is running and a scene is active.
void MInventory::updatePanels() {
    layout.read(game_.gameConfig, game_.build.platformTag);
    const MScene* play = navigation_.playScene;
    if (loadedPanels_ && play && !navigation_.switching && navigation_.activeScene)
        settleLoadedPanels();
    if (!play || !usableIn(*play))
        return;
    for (InventoryPanel& panel : panels)
        updatePanel(panel);
    // Its elements follow the items, so that its tasks hit-test them.
    if (MScene* scene = scenes_.inventory) {
        // This runs after every item is placed, so the inventory scene's elements sit at this
        // tick's positions when its tasks hit-test.
        scene->clockRuns = true;
        scene->update(false);
    }
}

void MInventory::updatePanel(InventoryPanel& panel) {
    const int32_t visible = layout.visibleItems;
    // Scroll once to an item named by the scripts (when it is in the panel).
    if (InventoryItem* item = itemOf(forcePositionByItem); item && item->panel == &panel && item->inPanel()) {
        // This is the smallest scroll that brings the slot into view. With 5 visible, firstVisible
        // 2 and slot 9, first becomes 9 - 5 + 1 = 5.
        const int32_t slot = item->slot;
        int32_t first = std::min(slot, panel.firstVisible);
        if (slot >= panel.firstVisible + visible)
            first = slot - visible + 1;
        if (first != panel.firstVisible) {
            // The speed grows with the distance, so any forced scroll takes about 40 ticks: 3
            // slots at 0.075 per tick.
            panel.scrollSpeed = static_cast<float>(std::abs(first - panel.firstVisible)) * 0.025f;
            panel.firstVisible = first;
        }
        // The request is cleared only by the panel holding the item. Any other panel leaves it for
        // later.
        forcePositionByItem = Value();
    }
    // A scrollSpeed of 0 means the game's "inventory_scroll_speed", which defaults to 0.15 slot
    // per tick.
    const float speed = panel.scrollSpeed > 0 ? panel.scrollSpeed : gameNumber("inventory_scroll_speed", 0.15f);
    panel.scroll = towards(panel.scroll, static_cast<float>(panel.firstVisible), speed);
    // Once the scroll arrives, the forced speed ends and later scrolls use the default again.
    if (panel.scroll == static_cast<float>(panel.firstVisible))
        panel.scrollSpeed = 0;
    for (InventoryItem* item : panel.items)
        updateItem(*item);
    updateArrows(panel);
}

bool MInventory::highlighted(const InventoryItem& item) const {
    // On touch builds the taken item lights up. Elsewhere the hovered item lights up unless it is
    // the one taken.
    if (game_.build.touch)
        return takenItem() == &item;
    return pointer_.hoverItem == &item && takenItem() != &item;
}

void MInventory::updateItem(InventoryItem& item) {
    placeItem(item);
    const bool lit = highlighted(item);
    // The highlight ramps by highlightSpeed per tick and stays within 0 to 1.
    item.highlight = lit ? std::min(item.highlight + layout.highlightSpeed, 1.0f)
                         : std::max(item.highlight - layout.highlightSpeed, 0.0f);
    updateUsable(item);
    // Particles are cleared on every tick and come back only while the inventory is shown and the
    // active scene does not hide it.
    item.particlesActive = false;
    const MScene* active = navigation_.activeScene;
    if (active && !above(active->readBack.inventoryHidden, 0.5) && state == kInventoryShown) {
        // When a replacement exists, its close-up and usability decide the plus indication.
        const InventoryItem& shown = item.replacement ? *item.replacement : item;
        item.particlesActive = (lit && item.highlight >= layout.particleThreshold) ||
                               (item.itemScene && shown.itemScene && shown.usable && plusIndication());
    }
    if (MElement* element = item.element) {
        const auto x = static_cast<float>(item.x), y = static_cast<float>(item.y);
        // Resting items leave their elements alone, so the scene update
        // skips them.
        if (!element->hasFlag(kElementPositionLocked) || element->channels[kChannelX] != x ||
            element->channels[kChannelY] != y) {
            element->overrideChannel(kElementPositionLocked, kChannelX, x);
            element->overrideChannel(kElementPositionLocked, kChannelY, y);
        }
    }
    // The hook is optional. It gets the flag computed above.
    if (hooks.moveHoverParticles)
        hooks.moveHoverParticles(item, item.particlesActive);
    // The tooltip counts up to its duration, and then both values drop to 0. With duration 3 it
    // counts 1, 2, 3 and then resets. A duration of 0 never counts.
    if (item.tooltipTicks < item.tooltipDuration && ++item.tooltipTicks == item.tooltipDuration)
        item.tooltipTicks = item.tooltipDuration = 0;
}

// Where the item is drawn this tick, where it will rest, and how much of it
// shows at the panel's ends.
void MInventory::placeItem(InventoryItem& item) {
    const InventoryPanel& panel = *item.panel;
    const float width = layout.slotWidth;
    const auto visible = static_cast<float>(layout.visibleItems);
    // The default anchor is the bottom centre of the screen, half an item above the edge. A
    // panel's anchor element overrides it.
    float anchorX = game_.settings.screenW / 2, anchorY = game_.settings.screenH - layout.itemSize / 2;
    if (panel.anchor)
        anchorX = panel.anchor->absX, anchorY = panel.anchor->absY;
    // This centres the row on the anchor. With 5 visible and width 100, centring is -200, so the
    // slots sit from -200 to +200.
    const float centring = visible >= 1 ? (1 - visible) * width / 2 : 0;
    item.slotPosition = towards(item.slotPosition, static_cast<float>(item.slot), kSlotEasing);
    const float d = item.slotPosition - panel.scroll;
    item.x = rounded(d * width + centring + anchorX);
    item.y = rounded(anchorY);
    item.width = item.height = rounded(layout.itemSize);
    // The rest position uses firstVisible and the panel's own anchor fields rather than the eased
    // scroll.
    item.restX = rounded(static_cast<float>(item.slot - panel.firstVisible) * width + panel.anchorX + centring);
    item.restY = rounded(panel.anchorY);
    // Items fade over half a slot past either end. d = -0.25 gives 0.5, and with 5 visible, d =
    // 4.25 gives (4.5 - 4.25) * 2 = 0.5.
    if (d >= 0 && d <= visible - 1)
        item.edgeOpacity = 1;
    else if (d >= -0.5f && d < 0)
        item.edgeOpacity = (d + 0.5f) * 2;
    else if (d > visible - 1 && d <= visible - 0.5f)
        item.edgeOpacity = (visible - 0.5f - d) * 2;
    else
        item.edgeOpacity = 0;
}

// An item is usable while its close-up still offers the player something
// to do: its scene's "on_hint" agrees, and some hintable task there is
// enabled on a visible element and needs nothing that is used up.
void MInventory::updateUsable(InventoryItem& item) {
    // The flag is cleared first, so every early return leaves the item unusable.
    item.usable = false;
    MScene* scene = item.itemScene;
    if (item.count <= 0 || !scene)
        return;
    const Value* onHint = findVariable(scene->scope, KindFunction, sym::on_hint(), nullptr, false);
    if (compiledFunction(onHint) && !hintAnswersYes(onHint))
        return;
    // A single task that passes every check is enough to make the item usable.
    for (ScriptTask* task : scene->scope.tasks) {
        if (!task->hintable || task->state != TaskEnabled)
            continue;
        // A task with no element is not held back by visibility.
        if (MElement* element = taskElement(*task); element && !element->hasFlag(kElementVisible))
            continue;
        const Value* own = task->members.get(sym::on_hint());
        if (compiledFunction(own) && !hintAnswersYes(own))
            continue;
        // A task that needs an item whose count is 0 offers nothing for now.
        if (InventoryItem* wanted = task->description ? itemOf(task->description->usingObject) : nullptr;
            wanted && wanted->count == 0)
            continue;
        item.usable = true;
    }
}

void MInventory::settleLoadedPanels() {
    // The flag is cleared first, so settling happens once per load.
    loadedPanels_ = false;
    for (InventoryPanel& panel : panels) {
        for (InventoryItem* item : panel.items) {
            placeItem(*item);
            // Glow jumps straight to its target, so a loaded game shows no fade.
            item->glow = item->glowTarget = glowTargetOf(*item);
        }
        updateArrows(panel);
    }
}

void MInventory::updateArrows(InventoryPanel& panel) {
    const MScene* play = navigation_.playScene;
    const MScene* active = navigation_.activeScene;
    // Arrows may show only when the play scene's noHud is below 0.5 (or there is no play scene)
    // and an active scene's noInventory is below 0.5.
    const bool allowed = !(play && atLeast(&play->cells.noHud, 0.5)) && active &&
                         !atLeast(&active->cells.noInventory, 0.5);
    const auto count = static_cast<int32_t>(panel.items.size());
    // setShown is called only when the visibility actually changes.
    auto show = [](ScriptTask* task, bool wanted) {
        MElement* arrow = task ? taskElement(*task) : nullptr;
        if (arrow && arrow->hasFlag(kElementVisible) != wanted)
            arrow->setShown(wanted);
    };
    show(panel.leftTask, allowed && panel.firstVisible >= 1);
    // With 8 items, 5 visible and firstVisible 3, 3 + 5 is not below 8, so the right arrow hides.
    show(panel.rightTask, allowed && panel.firstVisible + layout.visibleItems < count);
}

// The player's "?custom_plus_indication": unset, or a number of at least 0.5.
bool MInventory::plusIndication() const {
    const Value* setting = findVariable(script().global(), KindPlain, sym::q_custom_plus_indication(), nullptr, false);
    // A setting that is unset or holds none counts as turned on.
    return !setting || setting->isNone() || atLeast(setting, 0.5);
}

} // namespace glint
