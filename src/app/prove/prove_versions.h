// glint prove NEW --saves-from OLD: an update of a game proven against the
// saves its released version leaves. The old version is played by its
// hints as glint prove plays it, and saved after every N-th step (as
// --saves saves, before the timed work the step began has run). Each save
// is then loaded into a fresh run of the new version, at the scene it was
// made in, which must keep what the save had found, used, solved and
// hidden wherever it still has the thing, and is proven finishable from
// there. Every run plays as a first-time player: each has a fresh per-user
// folder, and the input file's events run first in each.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/headless/headless.h"
#include "game/save/save_renames.h"

namespace glint {

class MEngine;

// What a save of the old version holds that a player would miss: an item
// found (its count and used count), a task solved, an element hidden.
struct KeptThing {
    RenameKind kind = RenameKind::Item; // Item, Task or Element
    ScopedName name;                    // as the old version names it
    Symbol* element = nullptr;          // a solved task's element, for a task made for one
    int32_t count = 0, used = 0;
};

struct OldSave {
    int step = 0;
    std::string path;
    std::string scene;    // where the player was
    int32_t revision = 0; // the old version's BuildGameRevision
    std::vector<KeptThing> kept;
};

// The progress of the running game that a save of it keeps.
std::vector<KeptThing> keptProgress(const MEngine& engine);
// The first thing of the save that the game, just loaded from it, no
// longer holds as the save did ("loses task hall @ring: solved in the
// save, enabled after the load"), where it still has the thing; "" when
// none. Names go through the game's renames from the save's revision.
std::string lostProgress(MEngine& engine, const OldSave& save);

// The whole proof, printed to out: the old version's steps, a line per
// save, and the verdict. Status 0 when every save finishes, 1 otherwise.
// It starts the system services (systemInit) itself.
int proveSavesFrom(const ProveOptions& options, const std::vector<ScriptedInput>& inputs, std::FILE* out);

} // namespace glint
