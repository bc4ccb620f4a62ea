// How items enter and leave the panels: counts, the panel operations, and
// the commands and hand movements built on them.
#include "inventory.h"

#include <algorithm>

#include "game/navigation/navigation.h"
#include "game/pointer/pointer.h"
#include "scene/elements/element.h"

namespace glint {

void MInventory::changeCount(InventoryItem& item, int32_t countDelta, int32_t usedDelta, int32_t index) {
    // The arithmetic is 64-bit, so a large delta cannot overflow, and usedCount stays within
    // 0..totalCount (a negative total counts as 0). Total 3, used 1, usedDelta +5 gives used 3.
    const int64_t used = std::clamp<int64_t>(int64_t{item.usedCount} + usedDelta, 0, std::max(item.totalCount, 0));
    item.usedCount = static_cast<int32_t>(used);
    const int64_t room = std::max<int64_t>(int64_t{item.totalCount} - item.usedCount, 0);
    const int32_t before = item.count;
    // The count stays within the pieces not yet used: total 3, used 1, count 1 and countDelta +4
    // gives count 2.
    item.count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{item.count} + countDelta, 0, room));
    if (item.hasPieces()) {
        // addItem does nothing for an item already in a panel. itemPutIn fires only when the count
        // rose, so a use that leaves pieces stays silent.
        addItem(item, index);
        if (item.count > before && hooks.itemPutIn)
            hooks.itemPutIn(item);
        return;
    }
    // An item with no pieces left is dropped from the hand first, then leaves its panel with a
    // scroll back of one slot.
    if (takenItem() == &item)
        pointer_.dropObject(0);
    removeItem(item, 1);
}

void MInventory::addItem(InventoryItem& item, int32_t index) {
    // Nothing happens for an item already in a panel, one whose pieces are all used, or one that
    // has a holder.
    if (item.inPanel() || item.totalCount == item.usedCount || item.holder)
        return;
    std::vector<InventoryItem*>& list = item.panel->items;
    const auto size = static_cast<int32_t>(list.size());
    // Index -1 appends without any glow. An explicit index, as replace passes, is clamped and
    // lights the item at once: with 4 items, index 9 becomes 4.
    if (index == -1) {
        index = size;
    } else {
        index = std::clamp(index, 0, size);
        item.glow = item.glowTarget = 1;
    }
    list.insert(list.begin() + index, &item);
    // Every later item moves one slot right, keeping each slot equal to its index in the list.
    for (int32_t i = index + 1; i <= size; ++i)
        list[static_cast<size_t>(i)]->slot = i;
    item.slot = index;
    // Setting slotPosition directly puts the item in its slot without easing.
    item.slotPosition = static_cast<float>(index);
    if (item.element)
        item.element->setShown(true);
    updateItem(item);
}

void MInventory::showLastItems() {
    for (InventoryPanel& panel : panels) {
        // With 12 items and 8 visible, firstVisible becomes 4, showing slots 4 to 11. A panel with
        // fewer items than the view starts at 0.
        panel.firstVisible = std::max(static_cast<int32_t>(panel.items.size()) - layout.visibleItems, 0);
        panel.scroll = static_cast<float>(panel.firstVisible);
        panel.scrollSpeed = 0;
    }
    loadedPanels_ = true;
}

void MInventory::removeItem(InventoryItem& item, int32_t scrollBack) {
    // A close-up open from the inventory keeps its item in view.
    if (item.itemScene && !item.holder && navigation_.itemSceneShown(item.itemScene))
        return;
    // Any picking animations of the item end before it leaves its panel.
    if (hooks.finishPicksOf)
        hooks.finishPicksOf(item);
    InventoryPanel& panel = *item.panel;
    std::vector<InventoryItem*>& list = panel.items;
    auto at = std::find(list.begin(), list.end(), &item);
    if (at != list.end()) {
        const auto removedSlot = static_cast<int32_t>(at - list.begin());
        // The items after it close the gap, so each slot again equals its index.
        for (auto later = list.erase(at); later != list.end(); ++later)
            (*later)->slot = static_cast<int32_t>(later - list.begin());
        // With 8 visible, firstVisible 5 and slot 9 removed from 14 items, 13 remain; 13 < 17, so
        // firstVisible drops to 4.
        if (static_cast<int32_t>(list.size()) < layout.visibleItems + removedSlot && panel.firstVisible > 0)
            panel.firstVisible = std::max(panel.firstVisible - scrollBack, 0);
    }
    // An item not found in the list is still marked as outside any panel.
    item.slot = -1;
    item.slotPosition = -1;
    item.edgeOpacity = 0;
    if (item.element)
        item.element->setShown(false);
}

void MInventory::use(InventoryItem& item, int32_t pieces) {
    if (pieces < 0) {
        // A negative count zeroes both counts; changeCount's clamps keep this exact whatever the
        // totals are.
        changeCount(item, -item.count, -item.usedCount, -1);
        return;
    }
    // No more pieces are used than there are: with count 2, use 5 moves 2 from count to used.
    const int32_t taken = std::min(pieces, item.count);
    changeCount(item, -taken, taken, -1);
}

// The item in the hand keeps its place until it is put back: then the
// replacement takes it (itemDropped).
void MInventory::replace(InventoryItem& old, InventoryItem& replacement) {
    if (takenItem() == &old) {
        old.replacement = &replacement;
        return;
    }
    // The slot is read before the old item leaves, so the replacement takes its place. An old item
    // outside its panel has slot -1, which appends the replacement instead.
    const int32_t index = old.slot;
    changeCount(old, -old.count, -old.usedCount, -1);
    // The delta sets the replacement's count to 1, within its room: a count of 3 gives delta -2.
    changeCount(replacement, 1 - replacement.count, 0, index);
}

void MInventory::reset() {
    for (InventoryPanel& panel : panels)
        for (InventoryItem* item : panel.items) {
            // Each item in a panel has its remaining pieces counted as used, up to its total.
            // Items outside the panels keep their counts.
            item->usedCount = std::min(item->usedCount + item->count, item->totalCount);
            item->count = 0;
        }
    emptyPanels();
}

void MInventory::emptyPanels() {
    if (InventoryItem* taken = takenItem(); taken && taken->inPanel()) {
        // The pending replacement is cleared before the drop, so it is not put in the taken item's
        // place.
        taken->replacement = nullptr;
        pointer_.dropObject(0);
    }
    for (InventoryPanel& panel : panels) {
        for (InventoryItem* item : panel.items) {
            if (hooks.finishPicksOf)
                hooks.finishPicksOf(*item);
            item->slot = -1;
            item->slotPosition = -1;
            item->edgeOpacity = 0;
            if (item->element)
                item->element->setShown(false);
        }
        // An empty panel shows from its start again.
        panel.items.clear();
        // A panel left empty starts again from slot 0.
        panel.firstVisible = 0;
        panel.scroll = 0;
        panel.scrollSpeed = 0;
    }
}

void MInventory::moveToPanel(InventoryItem& item, int32_t number) {
    // The 1-based number is clamped: 0 means the first panel, and 20 with 3 panels means the
    // third.
    InventoryPanel* target = &panels[static_cast<size_t>(std::clamp(number, 1, static_cast<int32_t>(panels.size())) - 1)];
    if (target == item.panel)
        return;
    const bool shown = item.inPanel();
    // Only an item shown in a panel is taken out and appended to the new one. Any other item just
    // changes its panel and appears there on its next addItem.
    if (shown) {
        removeItem(item, 1);
        // removeItem returns early while the item's close-up is shown.
        if (item.inPanel())
            return; // its close-up holds it where it is
    }
    item.panel = target;
    if (shown)
        addItem(item, -1);
}

void MInventory::itemTaken(InventoryItem& item) {
    // Picking animations of the item end as soon as it is taken into the hand.
    if (hooks.finishPicksOf)
        hooks.finishPicksOf(item);
}

// Back in its panel at once; an item replaced while it was carried gives
// its place to the replacement now.
void MInventory::itemDropped(InventoryItem& item, bool selected) {
    item.glow = 1;
    // The item comes back fully glowing, and stays highlighted only if it was selected.
    item.highlight = selected ? 1 : 0;
    InventoryItem* replacement = item.replacement;
    if (!replacement)
        return;
    item.replacement = nullptr;
    // As in replace, the slot is read before the item leaves, so the replacement lands where it
    // was.
    const int32_t index = item.slot;
    changeCount(item, -item.count, -item.usedCount, -1);
    changeCount(*replacement, 1 - replacement->count, 0, index);
}

InventoryItem* MInventory::takenItem() const {
    const Value& taken = pointer_.takenObject;
    // Anything other than an Item value holding a non-null pointer means the hand is empty. The
    // dynamic_cast also gives null for a ScriptItem that is not an InventoryItem.
    if (!taken.is(ValueType::Item) || !taken.pointer)
        return nullptr;
    return dynamic_cast<InventoryItem*>(taken.as<ScriptItem>());
}

} // namespace glint
