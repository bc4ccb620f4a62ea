// The pointer over the panels: which items can be clicked, the item under
// the pointer and the one to take, putting the carried item back, and the
// scroll arrows.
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

void setState(ScriptTask* task, int32_t state) {
    if (task && task->state != state)
        setTaskState(task, state);
}

// An arrow does not react while its panel scrolls.
void setActive(ScriptTask* task, bool active) {
    MElement* arrow = task ? taskElement(*task) : nullptr;
    if (!arrow)
        return;
    if (active)
        arrow->flags |= kElementActive;
    else
        arrow->flags &= ~kElementActive;
}

float pointerIn(const Value& cell) { return cell.isNumber() ? static_cast<float>(cell.number) : 0; }

} // namespace

void MInventory::updateClickTasks() {
    const MScene* play = navigation_.playScene;
    if (!play || !usableIn(*play))
        return;
    for (const std::unique_ptr<InventoryItem>& item : items)
        setState(item->clickTask, item->hasPieces() ? TaskEnabled : TaskDisabled);
}

float MInventory::clickWidth() const {
    return game_.gameConfig.getFloat(sym::inventory_click_width(),
                                     game_.gameConfig.getFloat(sym::inventory_slot_width(), 80));
}

bool MInventory::clickable(const InventoryItem& item) const {
    const MScene* play = navigation_.playScene;
    return play && usableIn(*play) && (state == kInventorySlidingIn || state == kInventoryShown) && item.panel &&
           item.panel->anchor && !item.holder && item.clickTask && item.hasPieces() && item.edgeOpacity >= 1 &&
           item.pendingPicks == 0;
}

bool MInventory::panelPointer(InventoryPanel& panel, bool consumed) {
    MScene* hud = scenes_.hud;
    if (hud) {
        const bool scrolling = std::fabs(panel.scroll - static_cast<float>(panel.firstVisible)) >= 0.001f;
        setActive(panel.leftTask, !scrolling);
        setActive(panel.rightTask, !scrolling);
    }
    const MScene* play = navigation_.playScene;
    const float x = pointer_.x, y = pointer_.y;
    const bool inGame = x >= 0 && y >= 0 && x < game_.settings.screenW && y < game_.settings.screenH;
    if (play && usableIn(*play) && inGame && panel.anchor && hud &&
        panel.anchor->hitTest(pointerIn(hud->cells.pointerX), pointerIn(hud->cells.pointerY))) {
        for (InventoryItem* item : panel.items)
            if (!item->holder)
                setState(item->clickTask, item->hasPieces() && item->edgeOpacity >= 1 ? TaskEnabled : TaskDisabled);
        consumed = clickOnPanelItem(panel, consumed);
    }
    // The arrows scroll whatever happened above.
    const ScriptElement* clicked = script().pointer.clicked;
    const int32_t step = game_.gameConfig.getInt(sym::inventory_scroll_step(), 5);
    auto arrowClicked = [clicked](ScriptTask* task) { return task && clicked && task->element == clicked; };
    if (arrowClicked(panel.leftTask)) {
        callGlobalEvent(sym::on_scroll_inventory(), nullptr);
        panel.firstVisible = std::max(panel.firstVisible - step, 0);
    }
    if (arrowClicked(panel.rightTask)) {
        callGlobalEvent(sym::on_scroll_inventory(), nullptr);
        const auto count = static_cast<int32_t>(panel.items.size());
        panel.firstVisible = std::max(std::min(count - layout.visibleItems, panel.firstVisible + step), 0);
    }
    return consumed;
}

// The first clickable item under the pointer is hovered and, with pieces
// that are not still flying in, the one to take; a click on the panel
// while an item is carried puts it back. A touch build has no hover: only
// a press or a click there counts, a press takes an item without a
// close-up at once, and the carried item pressed in its panel is pressed
// again (a tap puts it back, a drag carries it off).
bool MInventory::clickOnPanelItem(InventoryPanel& panel, bool consumed) {
    if (state != kInventorySlidingIn && state != kInventoryShown)
        return consumed;
    const bool touch = game_.build.touch;
    bool& click = pointer_.clicked[kPrimaryButton];
    bool& press = pointer_.pressed[kPrimaryButton];
    if (touch && !click && !press)
        return consumed;
    const float width = clickWidth();
    const float x = pointer_.x, y = pointer_.y;
    InventoryItem* under = nullptr;
    for (InventoryItem* m : panel.items) {
        if (m->clickTask && m->clickTask->state == TaskEnabled && m->x - width / 2 <= x && x < m->x + width / 2 &&
            m->y - m->height / 2.0f <= y && y < m->y + m->height / 2.0f) {
            under = m;
            break;
        }
    }
    InventoryItem* taken = takenItem();
    if (under && under->totalCount != under->usedCount && !(taken && (!touch || under == taken))) {
        pointer_.hoverClick = pointer_.hoverLook = pointer_.hoverUse = HoverTarget{};
        InventoryItem* forced = itemOf(forcedItem);
        if (!forced || (!forced->holder && forced == under)) {
            pointer_.hoverItem = under;
            if (under->count > 0 && under->pendingPicks == 0)
                pointer_.itemToTake = under;
            consumed = consumed || under->element != nullptr;
        }
    }
    if (taken && under && (click || (touch && press)) && !(pointer_.itemToTake && pointer_.itemToTake != taken)) {
        if (!click) {
            pointer_.setTakeMode(kTakePressedAgain);
        } else {
            const bool keptInPanel = touch && (pointer_.takeMode == kTakenByPress ||
                                               pointer_.takeMode == kTakePressedAgain);
            if (!keptInPanel)
                pointer_.dropObject(0);
            if (keptInPanel || !pointer_.itemToTake) {
                click = false;
                consumed = true;
            }
        }
        pointer_.hoverClick = pointer_.hoverLook = pointer_.hoverUse = HoverTarget{};
        pointer_.hoverItem = nullptr;
    }
    if (click && pointer_.itemToTake && pointer_.taskPass(scenes_.inventory)) {
        click = false;
        consumed = true;
    } else if (touch && !click && press && pointer_.itemToTake && !pointer_.itemToTake->itemScene) {
        pointer_.takeObject(pointer_.itemToTake->cell, false);
        press = false;
    }
    return consumed;
}

} // namespace glint
