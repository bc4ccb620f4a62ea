// The game state of a saved game, and the baseline it is measured from.
#include <algorithm>

#include "game/inventory/inventory.h"
#include "game/navigation/navigation.h"
#include "save_names.h"
#include "save_state.h"
#include "save_trace.h"
#include "save_values.h"
#include "resource/config/configuration.h"
#include "scene/elements/element.h"
#include "scene/elements/group.h"
#include "scene/scene.h"
#include "scene/scene_registry.h"
#include "script/values/array_object.h"
#include "script/heap/heap.h"
#include "script/script_system.h"

namespace glint {

namespace {

// Item counts read from a file are clamped to plus or minus this bound. This happens in
// countField's old value form and again in itemRecord, so a damaged count never reaches the
// inventory as an arbitrary int32.
constexpr int32_t kMaxItemCount = 1000000000;
// A scene's tick counter grows by one per update and feeds wave arithmetic
// that must not overflow: a year of play in one scene is far below this.
constexpr int32_t kMaxSceneTicks = 1 << 30;

// A value that is not a number is never above the limit, so a missing or non-numeric flag reads as
// off.
bool above(const Value& v, double limit) { return v.isNumber() && v.number > limit; }

// Writes a null name, which is the terminator every name-keyed list here ends with; the reading
// loops stop when nameField gives back null.
bool endOfSection(SaveStream& s) {
    Symbol* none = nullptr;
    return s.nameField(none);
}

// Only a reading stream with a trace records the name; nothing is traced while writing.
void traceName(SaveStream& s, Symbol* name) {
    if (s.trace && s.reading())
        s.trace->field("name", SaveTrace::quote(name ? name->text : ""));
}

// Files before format version 102 stored a count as a value record. A non-number becomes 0, and a
// number is rounded and clamped before narrowing, so 2.6 reads as 3 and 5e12 as 1000000000. Newer
// files and all writing use a plain int field.
bool countField(SaveStream& s, int32_t& count) {
    if (s.reading() && s.formatVersion < 102) {
        Value v;
        if (!valueRecord(s, v))
            return false;
        count = v.isNumber() ? static_cast<int32_t>(std::clamp<int64_t>(roundToInteger(v.number), -kMaxItemCount,
                                                                          kMaxItemCount))
                             : 0;
        return true;
    }
    return s.intField(count);
}

// When writing, item must be non-null and supplies both counts. When reading, item may be null:
// the counts and variables are still consumed, so the stream stays aligned for the next record.
bool itemRecord(SaveStream& s, InventoryItem* item) {
    int32_t count = s.writing() ? item->count : 0;
    int32_t used = s.writing() ? item->usedCount : 0;
    if (!countField(s, count) || !countField(s, used))
        return false;
    // Files before version 98 carry one more value after the counts; it is read and dropped so
    // that the variables line up.
    if (s.reading() && s.formatVersion < 98) {
        Value dropped;
        if (!valueRecord(s, dropped))
            return false;
    }
    InventoryItem* target = s.reading() ? item : nullptr;
    if (s.trace && s.reading()) {
        s.trace->field("count", std::to_string(count));
        s.trace->field("used_count", std::to_string(used));
        s.trace->beginObject("variables");
    }
    // Reading into a known item fills its members and writing takes the item's own. Reading with
    // no item passes null, so the properties are read into nothing.
    if (!propertyList(s, target ? &target->members : s.writing() ? &item->members : nullptr, true))
        return false;
    if (s.trace && s.reading())
        s.trace->endObject();
    // The counts are clamped again because the int field path of version 102 and later does no
    // clamping: a stored -2000000000 becomes -1000000000.
    if (target) {
        target->count = std::clamp(count, -kMaxItemCount, kMaxItemCount);
        target->usedCount = std::clamp(used, -kMaxItemCount, kMaxItemCount);
    }
    return true;
}

// The item a saved game names, through the game's renames; one this
// version lacks is reported.
InventoryItem* savedItem(SaveStream& s, SaveWorld& world, Symbol* saved) {
    // With renames present, the saved name is first mapped to this revision's name. A miss is
    // reported with the saved name, and the caller then reads the record into nothing.
    InventoryItem* item = world.inventory->findItem(s.names ? s.names->item(saved) : saved);
    if (!item && s.names)
        s.names->lacks(RenameKind::Item, nullptr, saved);
    return item;
}

// Writing stores the current music only when the getter is set and a play scene exists that is not
// a system scene; otherwise a null reference is written.
bool musicRecord(SaveStream& s, SaveWorld& world) {
    ScriptSound* music = nullptr;
    if (s.writing() && world.currentMusic && world.playScene && !world.playScene->flags.system)
        music = world.currentMusic();
    if (!soundReference(s, music))
        return false;
    if (s.trace && s.reading())
        s.trace->field("music", s.trace->lastValue);
    // Reading requests the music whenever the stream does not probe, regardless of whether the
    // game state applies, so a load with ?reset_state still changes the music. A null sound fades
    // the music out over half a second.
    if (s.reading() && !s.probe && world.requestMusic)
        world.requestMusic(music, 0.5f);
    return true;
}

// Writing lists every inventory item as a name and its record, then the terminator. Reading loops
// until the null name and fills the matching item only when the state applies.
bool itemsSection(SaveStream& s, SaveWorld& world, bool applies) {
    if (s.trace && s.reading())
        s.trace->beginArray("items");
    if (s.writing()) {
        if (world.inventory) {
            for (const auto& item : world.inventory->items) {
                Symbol* name = item->name;
                if (!s.nameField(name) || !itemRecord(s, item.get()) || !s.checkpoint())
                    return false;
            }
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        // When the state does not apply or there is no inventory, no lookup is made, so no missing
        // item is reported either.
        InventoryItem* item = applies && world.inventory ? savedItem(s, world, name) : nullptr;
        if (s.trace)
            s.trace->beginObject(nullptr);
        traceName(s, name);
        if (!itemRecord(s, item) || !s.checkpoint())
            return false;
        if (s.trace)
            s.trace->endObject();
    }
    if (s.trace)
        s.trace->endArray();
    return true;
}

// Panels are written as one flat list of item names, panel by panel in order, with no count and no
// marker between panels.
bool panelsSection(SaveStream& s, SaveWorld& world, bool applies) {
    if (s.writing()) {
        if (world.inventory)
            for (const InventoryPanel& panel : world.inventory->panels)
                for (InventoryItem* item : panel.items) {
                    Symbol* name = item->name;
                    if (!s.nameField(name))
                        return false;
                }
        return endOfSection(s);
    }
    if (s.trace)
        s.trace->beginArray("panel_items");
    // The panels are emptied before any name is read, so the saved order replaces what the fresh
    // game put there rather than adding to it.
    if (applies && world.inventory)
        world.inventory->emptyPanels();
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        if (s.trace)
            s.trace->item(SaveTrace::quote(name->text));
        InventoryItem* item = applies && world.inventory ? savedItem(s, world, name) : nullptr;
        // Only items that belong to a panel are put back, each added with -1 in the order the file
        // lists them; an item whose panel is null is skipped.
        if (item && item->panel)
            world.inventory->addItem(*item, -1);
    }
    // showLastItems runs once, after all items are back.
    if (applies && world.inventory)
        world.inventory->showLastItems();
    if (s.trace)
        s.trace->endArray();
    return true;
}

// Writing skips scenes that sceneSaved rejects. Reading maps the name through the renames, reports
// a scene this revision lacks, and reads the record of an unknown or unsaved scene into nothing.
bool scenesSection(SaveStream& s, SaveWorld& world, bool applies) {
    if (s.writing()) {
        if (world.scenes)
            for (MScene* scene : world.scenes->scenes()) {
                if (!sceneSaved(*scene))
                    continue;
                Symbol* name = scene->name;
                if (!s.nameField(name) || !sceneRecord(s, scene, &world) || !s.checkpoint())
                    return false;
            }
        return endOfSection(s);
    }
    if (s.trace)
        s.trace->beginArray("scenes");
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        MScene* scene = applies && world.scenes ? world.scenes->find(s.names ? s.names->scene(name) : name) : nullptr;
        if (applies && world.scenes && !scene && s.names)
            s.names->lacks(RenameKind::Scene, nullptr, name);
        if (scene && !sceneSaved(*scene))
            scene = nullptr;
        if (s.trace)
            s.trace->beginObject(nullptr);
        traceName(s, name);
        // recordScene holds the saved scene name while its record is read, so element and group
        // renames inside resolve against it. It is reset before any failure is returned, which is
        // why the result is kept in read first.
        if (s.names)
            s.names->recordScene = name;
        const bool read = sceneRecord(s, scene, &world);
        if (s.names)
            s.names->recordScene = nullptr;
        if (!read || !s.checkpoint())
            return false;
        if (s.trace)
            s.trace->endObject();
    }
    if (s.trace)
        s.trace->endArray();
    return true;
}

// The slot's previous scene is closed only when it differs from the new one, so showing the same
// scene again does not close it. The slot is then reset, and a null scene leaves it empty.
void showInSlot(LayerSlot& slot, MScene* scene, const SaveWorld* world) {
    if (slot.scene && slot.scene != scene && world && world->closeScene)
        world->closeScene(*slot.scene);
    slot = LayerSlot{};
    if (!scene)
        return;
    slot.scene = scene;
    slot.visibility = 1;
    // A shown scene gets full slot visibility, and its Is_opened cell is set to 1.
    scene->cells.isOpened = Value::fromNumber(1);
}

// Gives null for a scene that is not an MScene, which showInSlot treats as emptying the slot.
MScene* asScene(ScriptScene* scene) { return dynamic_cast<MScene*>(scene); }

// Each of the kItemSlots slots is a scene reference in fixed order, with no terminator. When
// applying, every slot is replaced even if the saved reference is null, and a shown scene is
// readied with hold true.
bool itemSlotsSection(SaveStream& s, SaveWorld& world, bool applies) {
    if (s.trace && s.reading())
        s.trace->beginArray("item_slots");
    for (int i = 0; i < kItemSlots; ++i) {
        ScriptScene* scene = s.writing() && world.itemSlots ? world.itemSlots[i].scene : nullptr;
        if (!sceneReference(s, scene))
            return false;
        if (s.trace && s.reading())
            s.trace->item(s.trace->lastValue);
        if (applies && world.itemSlots) {
            MScene* shown = asScene(scene);
            showInSlot(world.itemSlots[i], shown, &world);
            if (shown && world.readyScene)
                world.readyScene(*shown, true);
        }
    }
    if (s.trace && s.reading())
        s.trace->endArray();
    return true;
}

// Writing visits only the elements flagged as changed by script.
bool elementsSection(SaveStream& s, MScene* scene) {
    if (s.trace && s.reading())
        s.trace->beginArray("elements");
    if (s.writing()) {
        for (MElement* element : scene->elements) {
            if (!element->hasFlag(kElementChangedByScript))
                continue;
            // An element that is flagged but has nothing to store loses its flag here, so later
            // saves skip it without computing its mask again.
            if (elementMask(*element) == 0 && !hasChangedValues(element->members)) {
                element->flags &= ~kElementChangedByScript;
                continue;
            }
            if (!elementRecord(s, element))
                return false;
        }
        return endOfSection(s);
    }
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        MElement* element = nullptr;
        // The saved element name is mapped through the renames of the scene in recordScene, then
        // matched by a linear search of the scene's elements.
        Symbol* current = s.names ? s.names->element(s.names->recordScene, name) : name;
        if (scene)
            for (MElement* candidate : scene->elements)
                if (candidate->name == current) {
                    element = candidate;
                    break;
                }
        // A found element is flagged as changed by script, so the next save considers it again. An
        // element the scene lacks is reported, and its record is read into nothing.
        if (element)
            element->flags |= kElementChangedByScript;
        else if (scene && s.names)
            s.names->lacks(RenameKind::Element, s.names->recordScene, name);
        if (s.trace)
            s.trace->beginObject(nullptr);
        traceName(s, name);
        if (!elementRecord(s, element))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
    if (s.trace)
        s.trace->endArray();
    return true;
}

// Groups and sounds: the changed variables of each, by name.
template <class T, class List, class Find>
bool membersByName(SaveStream& s, const char* key, const List* list, Find find) {
    // Writing lists only non-null objects whose members have changed values, each as a name and
    // property list, then the terminator. Reading passes each name to find and reads into nothing
    // when find returns null.
    if (s.writing()) {
        if (list)
            for (T* object : *list) {
                if (!object || !hasChangedValues(object->members))
                    continue;
                Symbol* name = object->name;
                if (!s.nameField(name) || !propertyList(s, &object->members, true))
                    return false;
            }
        return endOfSection(s);
    }
    if (s.trace)
        s.trace->beginObject(key);
    for (;;) {
        Symbol* name = nullptr;
        if (!s.nameField(name))
            return false;
        if (!name)
            break;
        T* object = find(name);
        if (s.trace)
            s.trace->beginObject(name->text);
        if (!propertyList(s, object ? &object->members : nullptr, true))
            return false;
        if (s.trace)
            s.trace->endObject();
    }
    if (s.trace)
        s.trace->endObject();
    return true;
}

// The scene's sounds are its sound variables.
std::vector<ScriptSound*> soundsOf(MScene& scene) {
    // Array variables, variables not holding a sound, and null sounds are left out. The list is
    // built on each write from the scope's current contents.
    std::vector<ScriptSound*> sounds;
    for (VariableEntry* entry : scene.scope.list(KindSound))
        if (!entry->array && entry->cell->is(ValueType::Sound) && entry->cell->pointer)
            sounds.push_back(entry->cell->as<ScriptSound>());
    return sounds;
}

} // namespace

// A scene takes its .sxcfg's variables when it first opens; until then what
// its .sxcfg says is what it will be. A continued game is read before the
// scenes it names open (some never open in that run), and must not drop
// their records, nor leave them out of the next save.
bool sceneSaved(const MScene& scene) {
    // An unprepared scene whose extra config holds Is_serializable follows that value; otherwise
    // the scene's own cell decides. Either must be a number above 0.5: 1 saves the scene, 0.5 does
    // not.
    if (!scene.prepared && scene.extraConfig)
        if (const Value* configured = scene.extraConfig->find(sym::hash_Is_serializable()))
            return above(*configured, 0.5);
    return above(scene.cells.isSerializable, 0.5);
}

// While probing a read, everything is read into nothing. When writing, scene must be non-null,
// because its sounds, ticks and zoom slot are taken from it directly.
bool sceneRecord(SaveStream& s, MScene* scene, SaveWorld* world) {
    MScene* target = s.reading() && s.probe ? nullptr : scene;
    if (!elementsSection(s, target))
        return false;
    // Groups the target lacks are reported against the saved scene name held in recordScene.
    auto group = [&](Symbol* name) {
        MGroup* found = target ? target->findGroup(name) : nullptr;
        if (target && !found && s.names)
            s.names->lacksGroup(s.names->recordScene, name);
        return found;
    };
    if (!membersByName<MGroup>(s, "groups", target ? &target->groups : nullptr, group))
        return false;
    // Sound members exist only in format version 101 and later; older files go straight from
    // groups to the scope.
    if (s.formatVersion >= 101) {
        std::vector<ScriptSound*> sounds = s.writing() ? soundsOf(*scene) : std::vector<ScriptSound*>();
        auto find = [&](Symbol* name) -> ScriptSound* {
            if (!target)
                return nullptr;
            Value* cell = findVariable(target->scope, KindSound, name, nullptr, false);
            return cell && cell->is(ValueType::Sound) ? cell->as<ScriptSound>() : nullptr;
        };
        if (!membersByName<ScriptSound>(s, "sounds", &sounds, find))
            return false;
    }
    if (!scopeRecord(s, target ? &target->scope : nullptr))
        return false;
    int32_t ticks = s.writing() ? scene->tickCounter : 0;
    ScriptScene* zoomed = s.writing() ? scene->zoomSlot.scene : nullptr;
    if (!s.intField(ticks) || !sceneReference(s, zoomed))
        return false;
    // A tick count outside 0 to kMaxSceneTicks fails the whole stream rather than being clamped.
    if (s.reading() && (ticks < 0 || ticks > kMaxSceneTicks))
        return s.fail();
    if (s.trace && s.reading()) {
        s.trace->field("ticks", std::to_string(ticks));
        s.trace->field("zoom_slot", s.trace->lastValue);
    }
    // The zoom slot is replaced the way an item slot is, and its scene is readied with hold false.
    if (target && s.reading()) {
        target->tickCounter = ticks;
        MScene* shown = asScene(zoomed);
        showInSlot(target->zoomSlot, shown, world);
        if (shown && world && world->readyScene)
            world->readyScene(*shown, false);
    }
    // Both dirty flags are set whenever a target exists, on writing as well as on reading.
    if (target) {
        target->drawOrderDirty = true;
        target->transformsDirty = true;
    }
    return true;
}


// Loading with "?reset_state" set keeps everything but the music.
bool gameStateApplies(const SaveStream& s) {
    // A stream for which savedStateApplies is false never applies. Without detail::runningSystem
    // nothing more is checked; otherwise a global ?reset_state above 0.5 blocks applying.
    if (!savedStateApplies(s))
        return false;
    if (!detail::runningSystem)
        return true;
    Value* cell = findVariable(script().global(), KindPlain, intern("?reset_state"), nullptr, false);
    return !(cell && above(*cell, 0.5));
}

bool gameStateRecord(SaveStream& s, SaveWorld& world) {
    s.clearTables();
    bool applies = gameStateApplies(s);
    // The decision is taken once, shared by every section, and stored in the renames as applied.
    if (s.names)
        s.names->applied = applies;
    if (s.trace && s.reading())
        s.trace->beginObject("game_state");
    // The sections follow a fixed order with a checkpoint after each. The chain stops at the first
    // failure, and the trace's object is closed only on success.
    bool ok = musicRecord(s, world) && s.checkpoint() && itemsSection(s, world, applies) && s.checkpoint() &&
              panelsSection(s, world, applies) && s.checkpoint() && scenesSection(s, world, applies) &&
              s.checkpoint() && itemSlotsSection(s, world, applies) && s.checkpoint();
    if (ok && s.trace && s.reading())
        s.trace->endObject();
    return ok;
}

// Each scene snapshots its flags, which elementMask later reads as base bits. Each task of the
// scene's scope copies its state and blocker to the baseline, and so does every non-null task cell
// in its instances.
void takeSavegameBaseline(MSceneRegistry& scenes, ScriptHeap& heap) {
    for (MScene* scene : scenes.scenes()) {
        scene->snapshotFlags();
        for (ScriptTask* task : scene->scope.tasks) {
            task->baselineState = task->state;
            task->baselineBlocker = task->blocker;
            if (!task->instances)
                continue;
            for (Value* cell : task->instances->items) {
                if (!cell || !cell->is(ValueType::Task) || !cell->pointer)
                    continue;
                ScriptTask* sub = cell->as<ScriptTask>();
                sub->baselineState = sub->state;
                sub->baselineBlocker = sub->blocker;
            }
        }
    }
    // Every pooled value is marked unchanged, and every live property node gets kValueUnchanged in
    // its typeWord.
    heap.values.setAllUnchanged();
    heap.nodes.forEachLive([](PropertyNode* node) { node->value.typeWord |= kValueUnchanged; });
}

} // namespace glint
