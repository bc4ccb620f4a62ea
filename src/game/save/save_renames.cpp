/*
 * Parses the renames text into per-revision maps and follows saved names through them. read splits
 * the text into lines and tracks the current revision line. It hands each parsed rename to add,
 * which keys it by kind, scene and old name within its revision. follow steps a name through each
 * later revision in ascending order, one lookup for the name and one for its scene.
 */
#include "save_renames.h"

#include <algorithm>
#include <cctype>
#include <climits>

#include "script/symbols/symbol.h"

namespace glint {

namespace {

constexpr const char* kNotARename = "this line is not a rename: write scene OLD = NEW, element SCENE $OLD = $NEW, "
                                    "item ^OLD = ^NEW or task SCENE @OLD = @NEW";

// Only spaces and tabs are cut; a line of nothing but those gives an empty view.
std::string_view trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string_view> words(std::string_view text) {
    std::vector<std::string_view> found;
    for (size_t at = 0;;) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos)
            return found;
        // find_first_of yields npos after the last word, so min clamps end to the text's size.
        const size_t end = std::min(text.find_first_of(" \t", at), text.size());
        found.push_back(text.substr(at, end - at));
        at = end;
    }
}

// A revision number: decimal digits from 1 to INT32_MAX; 0 when it is none.
int32_t revisionOf(std::string_view text) {
    // The 64-bit sum holds ten digits; 9999999999 exceeds INT32_MAX and gives 0, as does "0".
    if (text.empty() || text.size() > 10)
        return 0;
    int64_t value = 0;
    for (char c : text) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            return 0;
        value = value * 10 + (c - '0');
    }
    return value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

bool kindOf(std::string_view word, RenameKind& kind) {
    for (RenameKind k : {RenameKind::Scene, RenameKind::Element, RenameKind::Item, RenameKind::Task})
        if (word == renameWord(k)) {
            kind = k;
            return true;
        }
    return false;
}

bool scoped(RenameKind kind) { return kind == RenameKind::Element || kind == RenameKind::Task; }

// The name without its sigil; "" when the sigil is wrong or the name empty
// or too long.
std::string_view bareName(RenameKind kind, std::string_view word, std::string& problem) {
    const std::string_view sigil = renameSigil(kind);
    // The sigil must lead and be followed by a name; a scene name must not start with a listed
    // character.
    if (word.substr(0, sigil.size()) != sigil || word.size() == sigil.size() ||
        (sigil.empty() && std::string_view("$^@+#~&!*-%").find(word[0]) != std::string_view::npos)) {
        problem = sigil.empty() ? "a scene name is written without a sigil: " + std::string(word)
                                : std::string(kind == RenameKind::Task ? "a " : "an ") + renameWord(kind) +
                                      " name is written with " + std::string(sigil) + ": " + std::string(word);
        return {};
    }
    word.remove_prefix(sigil.size());
    // Measured after the sigil is removed, so a 255-byte name passes with its sigil.
    if (word.size() > static_cast<size_t>(kMaxRenamedName)) {
        problem = "a name of more than " + std::to_string(kMaxRenamedName) + " bytes";
        return {};
    }
    return word;
}

Symbol* symbolOf(std::string_view text) { return intern(text.data(), static_cast<int32_t>(text.size())); }

// One rename line into rename; false with the problem.
bool parseRename(std::string_view line, Rename& rename, std::string& problem) {
    const size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
        problem = kNotARename;
        return false;
    }
    const std::vector<std::string_view> left = words(line.substr(0, equals));
    const std::vector<std::string_view> right = words(line.substr(equals + 1));
    // The right side is one word, and the left has the kind word, the scene for elements and
    // tasks, and the old name.
    if (left.empty() || !kindOf(left[0], rename.kind) || right.size() != 1 ||
        left.size() != (scoped(rename.kind) ? 3u : 2u)) {
        problem = kNotARename;
        return false;
    }
    if (scoped(rename.kind)) {
        const std::string_view scene = bareName(RenameKind::Scene, left[1], problem);
        if (scene.empty())
            return false;
        rename.from.scene = symbolOf(scene);
    }
    const std::string_view from = bareName(rename.kind, left.back(), problem);
    // When from fails, its problem stands and the right side goes unchecked, since to then stays
    // empty.
    const std::string_view to = from.empty() ? from : bareName(rename.kind, right[0], problem);
    if (to.empty())
        return false;
    rename.from.name = symbolOf(from);
    rename.to = symbolOf(to);
    return true;
}

} // namespace

const char* renameSigil(RenameKind kind) {
    switch (kind) {
    case RenameKind::Element: return "$";
    case RenameKind::Item: return "^";
    case RenameKind::Task: return "@";
    default: return "";
    }
}

const char* renameWord(RenameKind kind) {
    switch (kind) {
    case RenameKind::Element: return "element";
    case RenameKind::Item: return "item";
    case RenameKind::Task: return "task";
    default: return "scene";
    }
}

// An absent scene or name prints as empty text: an item with a null name gives "item ^".
std::string renamedThing(RenameKind kind, ScopedName name) {
    std::string text = renameWord(kind);
    if (scoped(kind))
        text += std::string(" ") + (name.scene ? name.scene->text : "");
    return text + " " + renameSigil(kind) + (name.name ? name.name->text : "");
}

void SaveRenames::read(std::string_view text, std::vector<RenameProblem>& problems) {
    renames_.clear();
    revisions_.clear();
    int32_t revision = 0;
    int32_t lines = 0;
    int number = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find_first_of("\r\n", at), text.size());
        const std::string_view line = trimmed(text.substr(at, end - at));
        // A CRLF pair is stepped over as one line end, so the line numbers stay right.
        at = end + (text.substr(end, 2) == "\r\n" ? 2 : 1);
        ++number;
        // Blank lines and lines starting with ';' get a number but do not count toward
        // kMaxRenames.
        if (line.empty() || line[0] == ';')
            continue;
        if (++lines > kMaxRenames) {
            problems.push_back({number, "more than " + std::to_string(kMaxRenames) + " lines: the rest are left out"});
            return;
        }
        const std::vector<std::string_view> parts = words(line);
        // parts is never empty here. A "revision" line containing "=" is parsed as a rename and
        // fails.
        if (parts[0] == "revision" && line.find('=') == std::string_view::npos) {
            // A bad revision line sets revision to 0, so the renames after it are refused until a
            // good one.
            revision = parts.size() == 2 ? revisionOf(parts[1]) : 0;
            if (revision == 0)
                problems.push_back({number, "a revision line gives one whole number from 1 on"});
            continue;
        }
        Rename rename;
        std::string problem;
        if (!parseRename(line, rename, problem)) {
            problems.push_back({number, problem});
            continue;
        }
        if (revision == 0) {
            problems.push_back({number, "a rename needs a revision line (revision N) before it"});
            continue;
        }
        rename.revision = revision;
        rename.line = number;
        add(rename, problems);
    }
}

void SaveRenames::add(const Rename& rename, std::vector<RenameProblem>& problems) {
    const Key key{rename.kind, rename.from.scene, rename.from.name};
    // emplace keeps the first mapping for a key; a second one in the same revision is reported and
    // left out.
    auto [at, added] = revisions_[rename.revision].emplace(key, rename.to);
    if (added) {
        renames_.push_back(rename);
        return;
    }
    int first = 0;
    // Only the first is ever added to renames_, so the match found is the line that was kept.
    for (const Rename& earlier : renames_)
        if (earlier.revision == rename.revision && Key{earlier.kind, earlier.from.scene, earlier.from.name} == key)
            first = earlier.line;
    problems.push_back({rename.line, renamedThing(rename.kind, rename.from) + " is renamed twice in revision " +
                                         std::to_string(rename.revision) + " (first on line " +
                                         std::to_string(first) + ")"});
}

ScopedName SaveRenames::step(const std::map<Key, Symbol*>& names, RenameKind kind, ScopedName saved) const {
    ScopedName next = saved;
    // The name is looked up under its saved scene, so "element room1 $lamp" matches even when
    // room1 is renamed in the same revision.
    if (auto found = names.find(Key{kind, scoped(kind) ? saved.scene : nullptr, saved.name}); found != names.end())
        next.name = found->second;
    // The scene is renamed separately; each map is consulted once per step, so renames do not
    // chain within a revision.
    if (scoped(kind))
        if (auto scene = names.find(Key{RenameKind::Scene, nullptr, saved.scene}); scene != names.end())
            next.scene = scene->second;
    return next;
}

ScopedName SaveRenames::follow(RenameKind kind, ScopedName saved, int32_t since) const {
    if (!saved.name)
        return saved;
    // upper_bound skips revisions at or below since, so a game saved at revision 2 goes through 3,
    // 4 and on.
    for (auto at = revisions_.upper_bound(since); at != revisions_.end(); ++at)
        saved = step(at->second, kind, saved);
    return saved;
}

ScopedName SaveRenames::result(const Rename& rename) const {
    ScopedName renamed{rename.from.scene, rename.to};
    // A scoped rename takes its scene as its own revision renames it before going through the
    // later revisions.
    if (scoped(rename.kind))
        if (auto own = revisions_.find(rename.revision); own != revisions_.end())
            renamed.scene = step(own->second, RenameKind::Scene, {nullptr, rename.from.scene}).name;
    // follow starts after rename.revision, so the rename's own revision is not applied a second
    // time.
    return follow(rename.kind, renamed, rename.revision);
}

} // namespace glint
