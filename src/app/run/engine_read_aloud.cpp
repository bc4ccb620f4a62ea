// Read-aloud in the run: what the game says besides the pointer's tooltip
// (engine_pointer.cpp). The application's MReadAloud decides whether it
// is said at all.
#include "app/application.h"
#include "engine.h"

#include "game/inventory/inventory.h"
#include "scene/elements/element.h"
#include "scene/scene.h"
#include "script/symbols/symbol.h"
#include "script/values/objects.h"

namespace glint {

namespace {

InventoryItem* itemIn(const Value* value) {
    return value && value->is(ValueType::Item) && value->pointer ? dynamic_cast<InventoryItem*>(value->as<ScriptItem>())
                                                                 : nullptr;
}

// The name of a hidden object as the player knows it: the item it becomes
// in the inventory (its "item"), else its own tooltip. Objects that have
// neither stay unnamed.
std::string objectName(const MElement& element, const MInventory& inventory, bool mergeKeyAndText) {
    if (const InventoryItem* item = itemIn(element.members.get(sym::item())))
        return inventory.itemTooltip(*item);
    return elementTooltip(element, mergeKeyAndText);
}

// The objects still to find: the shown elements of the scene's enabled
// tasks, in the order the scene declares them.
std::string hiddenObjectNames(const MScene& scene, const MInventory& inventory, bool mergeKeyAndText) {
    std::string names;
    for (const VariableEntry* entry : scene.scope.list(KindTask)) {
        if (!entry->cell || !entry->cell->is(ValueType::Task) || !entry->cell->pointer)
            continue;
        const ScriptTask& task = *entry->cell->as<ScriptTask>();
        const MElement* element = taskElement(task);
        if (task.state != TaskEnabled || !element || !element->hasFlag(kElementVisible))
            continue;
        if (std::string name = objectName(*element, inventory, mergeKeyAndText); !name.empty())
            names += (names.empty() ? "" : ", ") + name;
    }
    return names;
}

void itemPutIn(InventoryItem& item) {
    if (MEngine* run = engine())
        run->app.readAloud.speak(run->inventory->itemTooltip(item));
}

} // namespace

void MEngine::connectReadAloud(bool connected) {
    registerSpeechCommands(connected ? &app.readAloud : nullptr);
    if (inventory)
        inventory->hooks.itemPutIn = connected ? itemPutIn : nullptr;
}

void MEngine::announceHiddenObjects() {
    const MScene* play = playScene();
    if (play == announcedScene_)
        return;
    announcedScene_ = play;
    if (play && play->flags.hiddenObject)
        app.readAloud.speak(hiddenObjectNames(*play, *inventory, app.settings.mergeTextKeyAndText));
}

} // namespace glint
