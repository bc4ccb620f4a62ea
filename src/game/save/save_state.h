// The records of a game state on a save stream: the state of a game is
// stored as its difference from the baseline taken when loading ended
// (takeSavegameBaseline), and read back over a freshly loaded game.
//
// gameStateRecord is what a saved game holds: the music, the inventory's
// items and panels, every serializable scene with its changed elements,
// groups, sounds and script variables, and the scenes open in the item
// slots. variableSection is also the profile information (the "?" names of
// the global scope). Each routine writes or reads by the stream's mode.
#pragma once

#include "save_stream.h"

namespace glint {

class MElement;
class MInventory;
class MScene;
class MSceneRegistry;
class SaveRenames;
class ScriptHeap;
struct LayerSlot;

// What a game state is read into and written from. Pieces left null are
// skipped when writing and read into nothing.
struct SaveWorld {
    MSceneRegistry* scenes = nullptr;
    MInventory* inventory = nullptr;
    LayerSlot* itemSlots = nullptr; // kItemSlots of them
    MScene* playScene = nullptr;
    // The music: the tune the game is set on (the one a cross-fade goes
    // to), and the request to play a sound as the music with a fade (null
    // fades it out). Left null, the state stores no music and ignores it.
    ScriptSound* (*currentMusic)() = nullptr;
    void (*requestMusic)(ScriptSound* sound, float fadeSeconds) = nullptr;
    // A scene put back into a slot is made ready to show as opening makes
    // it: loaded and prepared, and with hold holding its pictures and
    // sounds (a zoom zone holds them with its parent scene).
    void (*readyScene)(MScene& scene, bool hold) = nullptr;
    // A scene a slot lets go of when the load empties the slot or shows
    // another scene there is closed as closing ends: its "on_close", its
    // sounds stopped, "Is_opened" 0 and its resources released.
    void (*closeScene)(MScene& scene) = nullptr;
    // The game as it is now: the revision a save records, and what its
    // updates renamed, which a saved game of an older revision follows.
    GameRevision revision;
    const SaveRenames* renames = nullptr;
};

// A profile-information read that looks one key up instead of applying:
// the value of "?" + key is copied into result.
struct SaveKeyLookup {
    Symbol* key = nullptr;
    Value* result = nullptr;
};

// The end of loading: every scene's element baseline bits, every task's
// baseline state and blocker, and Unchanged on every pooled value and
// property node.
void takeSavegameBaseline(MSceneRegistry& scenes, ScriptHeap& heap);

// Whether a saved game holds the scene: its Is_serializable is above 0.5
// (before it first opens, its .sxcfg's says).
bool sceneSaved(const MScene& scene);

bool gameStateRecord(SaveStream& s, SaveWorld& world);
// The after blocks still waiting in the serializable scenes, each by its
// statement (see AfterStatement) with the context and locals it keeps.
// Reading, when the game state applies, they replace the blocks waiting in
// those scenes; a block whose statement the scripts no longer hold where
// they held it is dropped.
bool afterBlocksRecord(SaveStream& s, SaveWorld& world);
// Reading changes the game: the stream does not probe, and no
// "?reset_state" asks for the music alone.
bool gameStateApplies(const SaveStream& s);
// scene may be null when reading (read into nothing); world readies the
// scene a zoom slot shows again (may be null).
bool sceneRecord(SaveStream& s, MScene* scene, SaveWorld* world);
// Writing: the element's name and fields. Reading (the name already read
// by the scene record): element may be null.
bool elementRecord(SaveStream& s, MElement* element);
// The element's mask as the writer computes it.
uint32_t elementMask(const MElement& element);
bool scopeRecord(SaveStream& s, Scope* scope);
// The kind-0 variables of a scope: infoNames selects the names that begin
// with "?", otherNames the rest. With lookup, reading applies nothing.
bool variableSection(SaveStream& s, Scope* scope, bool infoNames, bool otherNames, SaveKeyLookup* lookup = nullptr);
// topLevel tasks carry their sub-tasks' records.
bool taskRecord(SaveStream& s, ScriptTask* task, bool topLevel);
bool taskChanged(const ScriptTask& task);

} // namespace glint
