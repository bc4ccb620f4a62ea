// What the updates of a game renamed, as its data/renames.cfg declares it,
// so that a saved game written before a rename still finds what it names:
//
//   ; renames.cfg
//   revision 2
//   scene room1 = hall
//   element room1 $lamp = $lantern
//   item ^key = ^brass_key
//   task room1 @open_box = @open_chest
//
// "revision N" opens the renames that revision of the game made (its
// BuildGameRevision); a saved game of an older revision goes through them,
// the revisions in ascending order. The names left of "=" are the names as
// the game had them before that revision, the scene of an element or a
// task included (room1 above, though the same revision renames it); the
// name right of it replaces the last of them. Within one revision no name
// is renamed twice, and renames do not chain: in each revision a name is
// looked up once.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace glint {

struct Symbol;

constexpr const char* kRenamesPath = "data/renames.cfg";
// Lines past this many (comments and empty lines aside), and longer
// names, are left out with a problem; a larger file is not read.
constexpr int32_t kMaxRenames = 10000;
constexpr int32_t kMaxRenamesFileSize = 1 << 20;
constexpr int32_t kMaxRenamedName = 255;

enum class RenameKind : uint8_t { Scene, Element, Item, Task };

// A thing's name, with the scene whose names hold it (null for scenes and
// items).
struct ScopedName {
    Symbol* scene = nullptr;
    Symbol* name = nullptr;
};

struct Rename {
    int32_t revision = 0;
    RenameKind kind = RenameKind::Scene;
    ScopedName from;
    Symbol* to = nullptr;
    int line = 0; // of data/renames.cfg
};

// A line that cannot be used, and why.
struct RenameProblem {
    int line = 0;
    std::string text;
};

class SaveRenames {
public:
    // The renames of the text (the file's content); replaces what was read
    // before. Each line that cannot be used is left out with a problem.
    void read(std::string_view text, std::vector<RenameProblem>& problems);
    bool empty() const { return renames_.empty(); }
    // In the order of their lines.
    const std::vector<Rename>& renames() const { return renames_; }

    // What a saved game of revision since names is called now: the name
    // through every revision above since, in ascending order.
    ScopedName follow(RenameKind kind, ScopedName saved, int32_t since) const;
    // Where the rename leads in this version: its new name through the
    // revisions after its own.
    ScopedName result(const Rename& rename) const;

private:
    using Key = std::tuple<RenameKind, Symbol*, Symbol*>; // kind, scene, old name
    void add(const Rename& rename, std::vector<RenameProblem>& problems);
    // One revision's step: the name and its scene as that revision named them.
    ScopedName step(const std::map<Key, Symbol*>& names, RenameKind kind, ScopedName saved) const;

    std::vector<Rename> renames_;
    std::map<int32_t, std::map<Key, Symbol*>> revisions_;
};

// The sigil a kind's names carry in scripts and in renames.cfg ("" for
// scenes), and the word that opens its lines.
const char* renameSigil(RenameKind kind);
const char* renameWord(RenameKind kind);
// "scene room1", "element room1 $lamp", "item ^key", "task room1 @open_box":
// the thing as renames.cfg and the log name it.
std::string renamedThing(RenameKind kind, ScopedName name);

} // namespace glint
