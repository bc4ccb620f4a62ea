// How the names of a saved game find this version's things while it is
// read: through the game's renames when an older revision of the game
// wrote it. A scene, element, group, item or task it names that this
// version lacks is reported once in the log, "System: the saved game names
// scene room1, which this version does not have", and counted; the rest of
// the saved game is applied.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "save_renames.h"

namespace glint {

class SaveNames {
public:
    // renames may be null (none declared).
    explicit SaveNames(const SaveRenames* renames) : renames_(renames) {}

    // The revision of the game that wrote the saved game: the renames of
    // the revisions above it apply. Set once the file says it.
    int32_t savedRevision = 0;
    // The saved name of the scene whose record is being read: the names of
    // its elements, groups and tasks are its.
    Symbol* recordScene = nullptr;
    // Set as the game state begins: whether it is applied (not for a load
    // that keeps the music alone, which misses nothing). Only then is what
    // this version lacks reported.
    bool applied = false;

    Symbol* scene(Symbol* saved) const { return follow(RenameKind::Scene, nullptr, saved); }
    Symbol* item(Symbol* saved) const { return follow(RenameKind::Item, nullptr, saved); }
    Symbol* element(Symbol* savedScene, Symbol* saved) const { return follow(RenameKind::Element, savedScene, saved); }
    Symbol* task(Symbol* savedScene, Symbol* saved) const { return follow(RenameKind::Task, savedScene, saved); }

    // The saved game names the thing (by its saved names), and this version
    // lacks it.
    void lacks(RenameKind kind, Symbol* savedScene, Symbol* saved);
    void lacksGroup(Symbol* savedScene, Symbol* saved);
    // What was reported, in the order met ("scene room1", "item ^key").
    const std::vector<std::string>& missing() const { return missing_; }

private:
    Symbol* follow(RenameKind kind, Symbol* savedScene, Symbol* saved) const;
    void report(const std::string& thing);

    const SaveRenames* renames_;
    std::set<std::string> told_;
    std::vector<std::string> missing_;
};

} // namespace glint
